/*
 * Spawns a binary with its standard descriptors rearranged, waits for it and gathers its status
 * and output. RunRedirected lists the rearrangements as file actions, which the child applies in
 * order before the binary starts. WaitFor then reaps the child, and the captured files are read
 * after that. Because they are files and not pipes, the child cannot block on a full pipe while
 * the parent waits.
 */
#include "harness/redirected_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace tovmu::testing {
namespace {

// A temporary file in the system's temporary directory, open for the child to write; removed
// when it goes out of scope.
class CapturedOutput {
 public:
  CapturedOutput() {
    path_ = (std::filesystem::temp_directory_path() / "tovmu-output-XXXXXX").string();
    // mkstemp fills in the XXXXXX inside path_ itself, so path_ then names the real file for
    // text() and the destructor.
    fd_ = mkstemp(path_.data());
  }
  ~CapturedOutput() {
    if (fd_ >= 0) {
      close(fd_);
    }
    std::filesystem::remove(path_);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  int fd() const { return fd_; }
  // Opens the file anew by name, so reading starts at byte 0 wherever the child's writes left the
  // offset it shares with fd_.
  std::string text() const {
    std::ifstream file(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// The child's status once it has ended, or once `limit` (when not zero) has passed and it was
// killed.
int WaitFor(pid_t pid, std::chrono::milliseconds limit, bool& timed_out) {
  int status = 0;
  if (limit.count() == 0) {
    waitpid(pid, &status, 0);
  } else {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        timed_out = true;
        kill(pid, SIGKILL);
        // SIGKILL cannot be caught, so this wait is short; it reaps the child and sets status,
        // giving 128 + 9 = 137.
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

RedirectedOutcome RunRedirected(const std::string& binary,
                                const std::vector<std::string>& arguments, const Redirection& how) {
  CapturedOutput out;
  CapturedOutput err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  switch (how.out) {
    case StandardOutput::kCaptured:
      posix_spawn_file_actions_adddup2(&actions, out.fd(), 1);
      break;
    case StandardOutput::kFull:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case StandardOutput::kClosed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
  }
  // Comes after the switch, so an err_fd of 1 means the child's new standard output, not the
  // parent's.
  posix_spawn_file_actions_adddup2(&actions, how.err_fd >= 0 ? how.err_fd : err.fd(), 2);
  std::vector<std::string> words = {binary};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    // The pointers lead into the strings of words, which must not change or move until the spawn.
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  RedirectedOutcome outcome;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    outcome.status = WaitFor(pid, how.limit, outcome.timed_out);
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.out = out.text();
  outcome.err = err.text();
  return outcome;
}

}  // namespace tovmu::testing
