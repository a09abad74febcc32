// The durable floor of `tovmu --reindex` as a whole process, for bench/reindex_run.sh to run
// beside it: for each base name given, the data file BASE.TXT is read to its end in 64 KiB
// pieces, and for each of its three derived files (BASE.dat, BASE.idx, BASE.inx, which must
// exist: their sizes are what is written) as many bytes are written to a new file beside it,
// fsynced, closed and renamed over the floor's copy of the last round (".BASE.dat.floor"), so
// that the floor, like the rebuild, frees the old file's blocks. One sync of the current
// directory ends the run. No locks, no marker, no checks beyond the system calls' results: the
// least a durable replacement of the same bytes can cost.
//
//   reindex_floor [--threads N] BASE...
//
// With --threads the bases are shared among N threads, each taking the next base not yet
// taken, so that a rebuild on several threads can also be set beside a floor on as many.
// Exit status 0, or 1 with the failing call named on standard error.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kPiece = 64 * 1024;
constexpr std::array<std::string_view, 3> kEndings = {".dat", ".idx", ".inx"};

[[noreturn]] void Fail(const char* call, const std::string& path) {
  std::fprintf(stderr, "reindex_floor: %s %s: %s\n", call, path.c_str(), std::strerror(errno));
  std::exit(1);
}

// The data file read to its end; its bytes are what the floor then writes.
void ReadAll(const std::string& path, std::string& buffer) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail("open", path);
  }
  ssize_t got = 0;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
  }
  if (got < 0) {
    Fail("read", path);
  }
  ::close(fd);
}

// `size` bytes written to a new file, fsynced, and renamed over `target`.
void WriteDurably(const std::string& target, off_t size, const std::string& bytes) {
  const std::string temporary = target + "-new";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Fail("create", temporary);
  }
  for (off_t done = 0; done < size;) {
    auto n = static_cast<std::size_t>(std::min<off_t>(size - done, static_cast<off_t>(kPiece)));
    ssize_t wrote = ::write(fd, bytes.data(), n);
    if (wrote <= 0) {
      Fail("write", temporary);
    }
    done += wrote;
  }
  if (::fsync(fd) != 0) {
    Fail("fsync", temporary);
  }
  if (::close(fd) != 0) {
    Fail("close", temporary);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    Fail("rename", temporary);
  }
}

void FloorOf(const std::string& base, std::string& buffer) {
  ReadAll(base + ".TXT", buffer);
  for (std::string_view ending : kEndings) {
    const std::string derived = base + std::string(ending);
    struct stat info {};
    if (::stat(derived.c_str(), &info) != 0) {
      Fail("stat", derived);
    }
    WriteDurably("." + derived + ".floor", info.st_size, buffer);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 1;
  int first = 1;
  if (argc > 2 && std::string_view(argv[1]) == "--threads") {
    threads = std::max(1, std::atoi(argv[2]));
    first = 3;
  }
  std::vector<std::string> bases(argv + first, argv + argc);
  if (bases.empty()) {
    std::fprintf(stderr, "usage: reindex_floor [--threads N] BASE...\n");
    return 2;
  }
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    std::string buffer(kPiece, 'x');
    for (std::size_t i; (i = next++) < bases.size();) {
      FloorOf(bases[i], buffer);
    }
  };
  {
    std::vector<std::jthread> workers;
    for (int t = 1; t < threads; ++t) {
      workers.emplace_back(work);
    }
    work();
  }
  int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0 || ::fsync(directory) != 0) {
    Fail("fsync", ".");
  }
  ::close(directory);
  return 0;
}
