// The data file a fuzz input makes, shared by the targets that read one through the text
// input: the fuzzed bytes at the file's start, or after data lines across the text input's
// 64 KiB piece boundary, so that a line split between two pieces is reached too; and the one
// write of a file's bytes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovmu::fuzzing {

// Where the fuzzed bytes go, by the byte that chooses: three in four at the start, where an
// input costs least; one in four across the piece boundary.
inline constexpr std::array<std::size_t, 4> kPieceBoundaries = {0, 0, 0, 64 * 1024};

// The data file's bytes: `fuzzed` after the data lines up to the boundary `where` chooses, as
// many of its bytes before the boundary as `before` says (at most all of them). Kept from input
// to input, as is its storage.
inline const std::string& DataFileAround(std::uint8_t where, std::uint8_t before,
                                         std::string_view fuzzed) {
  static const std::string kFiller = [] {
    std::string filler;
    for (int k = 0; filler.size() < kPieceBoundaries.back(); ++k) {
      filler += "Item " + std::to_string(k) + std::string(60, ' ') + "1,00 EUR\r\n";
    }
    return filler;
  }();
  static std::string bytes;
  const std::size_t boundary = kPieceBoundaries[where % kPieceBoundaries.size()];
  const std::size_t ahead = std::min<std::size_t>({before, fuzzed.size(), boundary});
  bytes.assign(kFiller, 0, boundary - ahead);
  bytes.append(fuzzed);
  return bytes;
}

// Whether `bytes` are now the whole of the file at `path` (created for the owner alone when
// missing).
inline bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return written;
}

}  // namespace tovmu::fuzzing
