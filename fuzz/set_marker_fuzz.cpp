// Feeds arbitrary bytes to the repair of a set as the marker a stopped run would have left. The
// marker is trusted (the fuzzer's own file), so only its contents stand between the repair and
// the files: whatever it holds, a file that is not one of the set's own names is never
// changed, and nothing crashes or grows without bound.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "files/replacement_set.h"
#include "files/set_lock.h"

namespace {

constexpr std::array<std::string_view, 3> kEndings = {".dat", ".idx", ".inx"};
constexpr std::array<const char*, 4> kOthers = {"tovrel.cfg", "PROD.TXT", ".PROD.TXT.Ab12Cd",
                                                ".tovrel.cfg.Ab12Cd"};

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "set marker fuzz: %s\n", what);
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

// One scratch directory for the whole run, the current directory from the first input on.
void EnterScratch() {
  static bool entered = false;
  if (!entered) {
    char pattern[] = "/tmp/tovmu-marker-fuzz-XXXXXX";
    Require(::mkdtemp(pattern) != nullptr && ::chdir(pattern) == 0, "no scratch directory");
    entered = true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnterScratch();
  for (const char* name : kOthers) {
    Write(name, name);
  }
  for (const char* name : {"PROD.dat", "PROD.idx", "PROD.inx", ".PROD.dat.Ab12Cd"}) {
    Write(name, "set");
  }
  Write(".PROD.tovmu-set", std::string_view(reinterpret_cast<const char*>(data), size));
  tovmu::SetLock lock;
  Require(lock.take("PROD").ok(), "the lock cannot be taken");
  tovmu::RepairReplacementSet(tovmu::SetNames{lock, kEndings});
  for (const char* name : kOthers) {
    Require(Read(name) == name, "a file outside the set was changed");
  }
  ::unlink(".PROD.tovmu-set");
  return 0;
}
