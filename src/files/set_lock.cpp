// The set lock on the system: flock on the lock file that OpenLockFile opens, looked at every few
// milliseconds for a bounded time.
#include "files/set_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "files/ascii_case.h"
#include "files/file_path.h"
#include "files/hidden_names.h"
#include "files/lock_file.h"
#include "files/trusted_open.h"

namespace tovmu {
namespace {

constexpr std::string_view kLockEnding = ".tovmu-lock";
constexpr std::chrono::milliseconds kLookEvery{10};
constexpr std::string_view kNothingChanged = "; nothing was changed";

FileStatus Refusal(const std::string& path, const std::string& why) {
  return FileStatus::Failure(error_number::kPathFileAccess,
                             "cannot lock " + path + ": " + why + std::string(kNothingChanged));
}

}  // namespace

std::string SetLockPathFor(std::string_view base) {
  std::string native = NativeName(base);
  // The name in lower case: files are found ignoring case, so two configurations that spell
  // a database's name differently reach the same files, and must reach the same lock.
  return HiddenPathBeside(ResolvePathToCreate(native), AsciiLowered(LastPartOf(native)),
                          kLockEnding);
}

FileStatus SetLock::take(std::string_view base, const std::function<void()>& step,
                         std::chrono::milliseconds longest) {
  release();
  base_ = NativeName(base);
  // The lock is made in the set's directory as walked (trusted_open.h): not through a link
  // that is not trusted, nor where the run may not create a file on its user's behalf.
  TrustedPlace place;
  FileStatus trusted =
      FindTrustedPlaceToWrite(SetLockPathFor(base), LastLink::kKeep, path_, &place);
  if (!trusted.ok()) {
    trusted.cause += kNothingChanged;
    return trusted;
  }
  FileStatus opened;
  OwnedDescriptor fd = OpenLockFile(path_, opened);
  if (!fd.is_open()) {
    opened.cause += kNothingChanged;
    return opened;
  }
  if (!place.holds(path_, fd.get())) {
    return Refusal(path_, "a directory in its name was replaced while it was being opened");
  }
  auto give_up_at = std::chrono::steady_clock::now() + longest;
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      fd_ = std::move(fd);
      return FileStatus::Ok();
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      FileStatus failure = FailureFromErrno("lock", path_);
      failure.cause += kNothingChanged;
      return failure;
    }
    if (std::chrono::steady_clock::now() >= give_up_at) {
      auto seconds = std::chrono::ceil<std::chrono::seconds>(longest).count();
      return Refusal(path_, "another copy of tovmu held it for " + std::to_string(seconds) +
                                (seconds == 1 ? " second" : " seconds"));
    }
    if (step) {
      step();
    }
    std::this_thread::sleep_for(kLookEvery);
  }
}

void SetLock::release() {
  fd_.reset();  // closing the only descriptor of the lock gives it back
}

}  // namespace tovmu
