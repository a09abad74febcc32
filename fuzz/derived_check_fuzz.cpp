// Builds a database's derived files from arbitrary bytes as its data file, then holds --check's
// comparison to the build: the files just built compare "same" on the lines the build read,
// and after one byte of one of them is flipped, or the file is cut short at a byte, that file
// and no other compares "differs" at exactly that byte. The first four bytes choose the field
// layout (layout_from_bytes.h); the fifth where the fuzzed bytes lie in the data file (at its
// start, or after data lines across the text input's 64 KiB piece boundary, as many before it
// as the sixth says) and which derived file is damaged; the next two how (the low bit: flipped
// or cut) and at which byte; the rest is the data file. Every input works in one folder under
// /dev/shm (or the temporary directory), removed when the run ends.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/batch_check.h"
#include "doorfiles/derived_build.h"
#include "doorfiles/derived_set_names.h"
#include "files/set_lock.h"
#include "fuzzed_data_file.h"
#include "layout_from_bytes.h"
#include "padded_input.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "derived check fuzz: %s\n", what);
    std::abort();
  }
}

constexpr std::size_t kHeader = 8;

// The folder and the database's name in it, "FOLDER/PROD" (no "." in the folder, which would
// end the base name). Never destroyed: the removal at exit runs after the static objects.
const std::string& Folder() {
  static const std::string& folder = *[] {
    auto* pattern =
        new std::string(std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : P_tmpdir) +
                        "/tovmu-check-XXXXXX");
    Require(::mkdtemp(pattern->data()) != nullptr, "no scratch folder");
    Require(pattern->find('.') == std::string::npos, "a '.' in the scratch folder's path");
    std::atexit([] {
      const tovmu::DerivedSetNames names = tovmu::DerivedSetNamesOf(Folder() + "/PROD");
      for (const std::string& name :
           {names.data_file, names.targets.records, names.targets.primary_index,
            names.targets.secondary_index, tovmu::SetLockPathFor(names.base)}) {
        ::unlink(name.c_str());
      }
      ::rmdir(Folder().c_str());
    });
    return pattern;
  }();
  return folder;
}

off_t SizeOf(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Require(fd >= 0, "a derived file is missing");
  off_t size = ::lseek(fd, 0, SEEK_END);
  ::close(fd);
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovmu::fuzzing::PadToHeader(data, size, kHeader);
  tovmu::CatalogueEntry entry = tovmu::fuzzing::LayoutFrom(data);
  entry.database_name = Folder() + "/PROD";
  const tovmu::DerivedSetNames names = tovmu::DerivedSetNamesOf(entry.database_name);

  std::string_view fuzzed(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);
  Require(tovmu::fuzzing::WriteWholeFile(names.data_file,
                                         tovmu::fuzzing::DataFileAround(data[4], data[5], fuzzed)),
          "cannot write the data file");

  const tovmu::PassResult built = tovmu::BuildDerivedSet(names, entry, {});
  const tovmu::DatabaseCheck same = tovmu::CheckDatabase(entry);
  if (!built.done()) {
    Require(built.outcome == tovmu::PassOutcome::kTooManyLines, "the build failed");
    Require(!same.data_problem.empty(), "the check takes a data file the build refused");
    return 0;
  }
  Require(same.data_problem.empty() && same.lines == built.lines,
          "the check reads other lines than the build");
  Require(same.up_to_date(), "files just built do not compare the same");

  // One byte of one file damaged: flipped, or the file cut short there.
  const std::array<const std::string*, 3> files = {
      &names.targets.records, &names.targets.primary_index, &names.targets.secondary_index};
  const std::size_t damaged = (data[4] / 4) % files.size();
  const off_t file_size = SizeOf(*files[damaged]);
  if (file_size == 0) {
    return 0;  // no line, so no byte to damage
  }
  const bool cut = (data[6] & 1) != 0;
  const auto at = static_cast<off_t>(((data[6] >> 1) | (data[7] << 7)) % file_size);
  int fd = ::open(files[damaged]->c_str(), O_RDWR | O_CLOEXEC);
  Require(fd >= 0, "cannot open a derived file");
  if (cut) {
    Require(::ftruncate(fd, at) == 0, "cannot cut a derived file");
  } else {
    char byte = 0;
    Require(::pread(fd, &byte, 1, at) == 1, "cannot read a derived file");
    byte = static_cast<char>(byte ^ (1 << (data[7] % 8)));
    Require(::pwrite(fd, &byte, 1, at) == 1, "cannot damage a derived file");
  }
  ::close(fd);

  const tovmu::DatabaseCheck differs = tovmu::CheckDatabase(entry);
  Require(!differs.up_to_date(), "a damaged file compares the same");
  for (std::size_t k = 0; k < files.size(); ++k) {
    const tovmu::DerivedFileCheck& file = differs.files[k];
    if (k != damaged) {
      Require(file.state == tovmu::DerivedFileState::kSame, "an undamaged file differs");
      continue;
    }
    Require(file.state == tovmu::DerivedFileState::kDiffers, "the damaged file does not differ");
    Require(file.first_difference == static_cast<std::uint64_t>(at),
            "the damaged file differs at another byte");
    Require(file.actual_size == static_cast<std::uint64_t>(cut ? at : file_size) &&
                file.expected_size == static_cast<std::uint64_t>(file_size),
            "the damaged file's sizes are told wrong");
  }
  return 0;
}
