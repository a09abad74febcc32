// The real tovmu as a batch job: started without a terminal, standard input from /dev/null,
// standard error to a file, standard output to a file, to /dev/full or closed, and killed when
// it has not ended within a time limit, so a run that hangs fails its test instead of holding
// the suite.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tovmu::e2e {

enum class StandardOutput { kFile, kFull, kClosed };

struct BatchRun {
  int status = -1;  // the exit status, 128 + n for a signal; -1 when it could not be started
  bool timed_out = false;
  std::string out;  // what reached the file (kFile only)
  std::string err;
};

inline std::string WholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline BatchRun RunBatchJob(const std::vector<std::string>& arguments,
                            StandardOutput output = StandardOutput::kFile,
                            std::chrono::seconds limit = std::chrono::seconds(20)) {
  std::string out_path = (std::filesystem::temp_directory_path() / "tovmu-out-XXXXXX").string();
  std::string err_path = (std::filesystem::temp_directory_path() / "tovmu-err-XXXXXX").string();
  int out_fd = ::mkstemp(out_path.data());
  int err_fd = ::mkstemp(err_path.data());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  switch (output) {
    case StandardOutput::kFile:
      posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
      break;
    case StandardOutput::kFull:
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
      break;
    case StandardOutput::kClosed:
      posix_spawn_file_actions_addclose(&actions, 1);
      break;
  }
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  std::vector<std::string> words = {TOVMU_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  BatchRun run;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        run.timed_out = true;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_fd);
  ::close(err_fd);
  run.out = WholeFile(out_path);
  run.err = WholeFile(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return run;
}

}  // namespace tovmu::e2e
