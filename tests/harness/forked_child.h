// A piece of a test run in a forked child process: with a time limit, so that a step that
// would hang (an open of a pipe, a lock) ends as a failed test instead of a stuck one, and, when
// asked, as another user, for the checks that need a second identity (the tests run as root in
// CI). The child reports through its exit status; gtest's assertions do not cross the fork.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>

namespace tovmu::testing {

// The unprivileged user of most systems ("nobody"), whose group is 65534 too.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// How a child ended: its exit status, or 128 + the signal that ended it (142 for the time limit,
// SIGALRM); -1 when it could not be started.
constexpr int kTimedOut = 128 + SIGALRM;

// Runs `body` in a child (as `user`, with no supplementary group and kOtherGroup as its group,
// when one is given) and waits for it; `body`'s result is the child's exit status. The child
// is killed by SIGALRM after `seconds`.
inline int RunInChild(const std::function<int()>& body, std::optional<uid_t> user = std::nullopt,
                      unsigned seconds = 20) {
  pid_t child = ::fork();
  if (child < 0) {
    return -1;
  }
  if (child == 0) {
    ::alarm(seconds);
    if (user.has_value() &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGroup) != 0 || ::setuid(*user) != 0)) {
      ::_exit(125);
    }
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) {
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tovmu::testing
