// The files the benchmarks that read and write work on, and the floors they are held to: a
// scratch directory made the current one and removed at the end, the read of a whole file in
// one call, and the durable write of a file's bytes (write, fsync, rename over the target,
// fsync of the directory), the steps a replacement file takes with nothing else around them.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tovmu::bench {

inline void Check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(what);
  }
}

// A scratch directory under the system's temporary directory, the current one while it lives.
class ScratchWorkspace {
 public:
  // `name`: the directory's name before its six random characters.
  explicit ScratchWorkspace(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    Check(::mkdtemp(pattern.data()) != nullptr, "cannot create a scratch directory");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScratchWorkspace() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchWorkspace(const ScratchWorkspace&) = delete;
  ScratchWorkspace& operator=(const ScratchWorkspace&) = delete;

 private:
  std::filesystem::path path_;
};

// The file in one read() call of its whole size (more only if the system gives less), into
// `buffer`, grown if need be; the bytes read.
inline std::size_t ReadOnce(const char* path, std::string& buffer) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  Check(fd >= 0, "open data file");
  struct stat status {};
  Check(::fstat(fd, &status) == 0, "fstat data file");
  const auto size = static_cast<std::size_t>(status.st_size);
  if (buffer.size() < size) {
    buffer.resize(size);
  }
  std::size_t total = 0;
  while (total < size) {
    ssize_t got = ::read(fd, buffer.data() + total, size - total);
    Check(got > 0, "read data file");
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return total;
}

inline void WriteAll(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    Check(n > 0, "write");
    done += static_cast<std::size_t>(n);
  }
}

// `bytes` put in place of `target` with the replacement's durability steps, written in pieces
// of `piece` bytes.
inline void ReplaceWith(const std::string& bytes, const char* target,
                        std::size_t piece = 64 * 1024) {
  const std::string temporary = std::string(target) + ".floor";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Check(fd >= 0, "create");
  for (std::size_t done = 0; done < bytes.size(); done += piece) {
    WriteAll(fd, bytes.data() + done, std::min(piece, bytes.size() - done));
  }
  Check(::fsync(fd) == 0, "fsync");
  Check(::close(fd) == 0, "close");
  Check(::rename(temporary.c_str(), target) == 0, "rename");
  int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(directory >= 0, "open directory");
  Check(::fsync(directory) == 0, "fsync directory");
  ::close(directory);
}

}  // namespace tovmu::bench
