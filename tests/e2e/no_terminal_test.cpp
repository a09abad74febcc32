// tovmu with its standard input and output redirected: what it prints without a terminal, and
// the options that never need one.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "harness/configuration_fixture.h"
#include "harness/headless_program.h"

extern char** environ;

namespace tovmu::e2e {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A temporary file outside the scratch directory, so that the directory shows only what the
// program made; removed when read.
class CapturedOutput {
 public:
  CapturedOutput() {
    path_ = (std::filesystem::temp_directory_path() / "tovmu-output-XXXXXX").string();
    fd_ = mkstemp(path_.data());
  }
  ~CapturedOutput() {
    close(fd_);
    std::filesystem::remove(path_);
  }
  int fd() const { return fd_; }
  std::string text() const {
    std::ifstream file(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// Runs tovmu in the current directory with standard input from /dev/null and its output
// captured.
Outcome RunRedirected(const std::vector<std::string>& arguments) {
  CapturedOutput out;
  CapturedOutput err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd(), 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd(), 2);
  std::vector<std::string> words = {TOVMU_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  pid_t pid = -1;
  Outcome outcome;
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

bool DirectoryIsEmpty(const testing::ScratchDirectory& scratch) {
  return std::filesystem::is_empty(scratch.path());
}

constexpr const char* kUsage =
    "         You MUST include the path/name of the Tovrel config file when running\n"
    "\n"
    "         `tovmu.exe'.  Example: TOVMU tovrel1.cfg\n";

TEST(WithoutTerminal, HelpAndVersionPrintAndCreateNothing) {
  struct Case {
    const char* option;
    const char* starts_with;
  };
  constexpr Case kCases[] = {{"--help", "Usage: tovmu CONFIG-FILE\n"}, {"--version", "tovmu "}};
  for (const Case& c : kCases) {
    testing::ScratchDirectory scratch;
    Outcome outcome = RunRedirected({c.option});
    EXPECT_EQ(outcome.status, 0) << c.option;
    EXPECT_EQ(outcome.out.rfind(c.starts_with, 0), 0u) << outcome.out;
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(DirectoryIsEmpty(scratch)) << c.option;
  }
}

TEST(WithoutTerminal, UsageMessageComesOutAsPlainLines) {
  testing::ScratchDirectory scratch;
  Outcome outcome = RunRedirected({});
  EXPECT_NE(outcome.status, 0);
  EXPECT_EQ(outcome.out, kUsage);
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(DirectoryIsEmpty(scratch));
}

// The check only reads: a mistyped name leaves no file behind.
TEST(WithoutTerminal, MissingConfigurationGetsTheUsageAndCreatesNothing) {
  testing::ScratchDirectory scratch;
  Outcome outcome = RunRedirected({"NEW.CFG"});
  EXPECT_NE(outcome.status, 0);
  EXPECT_EQ(outcome.out, kUsage);
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(DirectoryIsEmpty(scratch));
}

TEST(WithoutTerminal, AValidConfigurationNeedsATerminal) {
  testing::ScratchDirectory scratch;
  std::string config = testing::ConfigurationText(testing::DatabasesNamed({"HARDWARE"}));
  scratch.write("TOVREL.CFG", config);
  Outcome outcome = RunRedirected({"TOVREL.CFG"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "tovmu: needs a terminal (standard input and output must be a terminal)\n");
  EXPECT_EQ(scratch.read("TOVREL.CFG"), config);
}

}  // namespace
}  // namespace tovmu::e2e
