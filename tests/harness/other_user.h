// Running a piece of a test as another user: a forked child that gives up root for an
// unprivileged uid and gid ("nobody", 65534, unless told otherwise) and reports through its
// exit status. Tests that need one skip, with a message, when the process is not root.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tovmu::testing {

constexpr uid_t kNobody = 65534;

inline bool CanActAsOtherUsers() {
  return ::geteuid() == 0;
}

// Starts `body` in a child as `uid` (its gid the same number); returns the child's pid. The
// child ends with the body's result as its exit status, 99 when it could not change user.
inline pid_t StartAs(uid_t uid, const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) {
      ::_exit(99);
    }
    ::_exit(body());
  }
  return child;
}

// The exit status of a child started by StartAs; -1 when it did not end normally.
inline int ExitStatusOf(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

inline int RunAs(uid_t uid, const std::function<int()>& body) {
  return ExitStatusOf(StartAs(uid, body));
}

}  // namespace tovmu::testing
