// Feeds arbitrary bytes to the reader of the recovery copy as the copy beside a data file. The
// copy is the running user's own, so only its contents stand between the reader and the
// offer: whatever they hold, the read ends in a refusal or in a copy within the editor's
// limits, the data file is never changed, and nothing crashes or grows without bound. Every
// copy found is written again and must read back the same.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "doorfiles/recovery_copy.h"
#include "support/line_array.h"

namespace {

constexpr const char* kData = "PROD.TXT";
constexpr const char* kCopy = ".PROD.TXT.tovmu-recover";
constexpr std::string_view kDataBytes = "abc\r\n";

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "recovery copy fuzz: %s\n", what);
    std::abort();
  }
}

void Write(const char* name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void EnterScratch() {
  static bool entered = false;
  if (!entered) {
    char pattern[] = "/tmp/tovmu-recovery-fuzz-XXXXXX";
    Require(::mkdtemp(pattern) != nullptr && ::chdir(pattern) == 0, "no scratch directory");
    entered = true;
  }
}

bool SameText(const tovmu::RecoveredText& a, const tovmu::RecoveredText& b) {
  if (a.lines.capacity() != b.lines.capacity() || a.past_editor.text != b.past_editor.text ||
      a.past_editor.count != b.past_editor.count) {
    return false;
  }
  for (int k = 1; k <= a.lines.capacity(); ++k) {
    if (a.lines[k] != b.lines[k]) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterScratch();
  Write(kData, kDataBytes);
  Write(kCopy, std::string_view(reinterpret_cast<const char*>(data), size));
  tovmu::CopyReading reading = tovmu::ReadRecoveryCopy(kData);
  Require(Read(kData) == kDataBytes, "the data file changed");
  if (reading.finding == tovmu::CopyFinding::kRefused) {
    Require(reading.cause.find(kCopy) != std::string::npos, "a refusal that does not name it");
    return 0;
  }
  Require(reading.finding == tovmu::CopyFinding::kFound, "a copy that was there went unseen");
  Require(reading.copy.text.lines.capacity() <= tovmu::kMaxEditorLine, "more lines than allowed");
  tovmu::RecoveryOrigin origin = reading.copy.origin;
  Require(tovmu::WriteRecoveryCopy(kData, origin, reading.copy.text.lines,
                                   reading.copy.text.past_editor)
              .ok(),
          "a copy read could not be written again");
  tovmu::CopyReading again = tovmu::ReadRecoveryCopy(kData);
  Require(
      again.finding == tovmu::CopyFinding::kFound && SameText(again.copy.text, reading.copy.text),
      "a copy written again reads back otherwise");
  return 0;
}
