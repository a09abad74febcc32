#include "harness/redirected_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace tovmu::testing {
namespace {

// A temporary file in the system's temporary directory, open for the child to write; removed
// when it goes out of scope.
class CapturedOutput {
 public:
  CapturedOutput() {
    path_ = (std::filesystem::temp_directory_path() / "tovmu-output-XXXXXX").string();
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
  std::string text() const {
    std::ifstream file(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

ProgramOutcome RunRedirected(const std::string& binary, const std::vector<std::string>& arguments,
                             int err_fd) {
  CapturedOutput out;
  CapturedOutput err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd(), 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd >= 0 ? err_fd : err.fd(), 2);
  std::vector<std::string> words = {binary};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  ProgramOutcome outcome;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.out = out.text();
  outcome.err = err.text();
  return outcome;
}

}  // namespace tovmu::testing
