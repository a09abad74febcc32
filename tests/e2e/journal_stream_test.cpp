// The real tovmu as a systemd service runs it: standard error is the journal, which
// JOURNAL_STREAM names, so every error line starts with the journal's "<3>" and the report on
// standard output is left as it is; the same run with standard error anywhere else is plain.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "harness/batch_fixture.h"
#include "harness/redirected_run.h"

namespace tovmu::e2e {
namespace {

using testing::ScratchDirectory;

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// JOURNAL_STREAM set to a value, or unset, while it lives (children inherit it); what it was
// before comes back after.
class JournalStreamVariable {
 public:
  explicit JournalStreamVariable(const std::optional<std::string>& value) {
    if (const char* previous = std::getenv("JOURNAL_STREAM")) {
      previous_ = previous;
    }
    Put(value);
  }
  ~JournalStreamVariable() { Put(previous_); }
  JournalStreamVariable(const JournalStreamVariable&) = delete;
  JournalStreamVariable& operator=(const JournalStreamVariable&) = delete;

 private:
  static void Put(const std::optional<std::string>& value) {
    if (value) {
      ::setenv("JOURNAL_STREAM", value->c_str(), 1);
    } else {
      ::unsetenv("JOURNAL_STREAM");
    }
  }

  std::optional<std::string> previous_;
};

struct JournalRun {
  testing::ProgramOutcome outcome;
  std::string err;  // what reached the file standard error was
};

// Runs tovmu with standard error on a file beside the scratch directory (so the directory holds
// only the program's files); JOURNAL_STREAM names that file, or another, or nothing.
enum class Journal { kStandardError, kAnotherFile, kUnset };
JournalRun RunUnderJournal(const std::vector<std::string>& arguments, Journal journal) {
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::path err_path = here.parent_path() / (here.filename().string() + "-err");
  std::filesystem::path other_path = err_path;
  other_path += "-other";
  int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int other_fd = ::open(other_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(err_fd, 0);
  EXPECT_GE(other_fd, 0);
  struct stat opened {};
  EXPECT_EQ(::fstat(journal == Journal::kAnotherFile ? other_fd : err_fd, &opened), 0);
  std::string name = std::to_string(opened.st_dev) + ":" + std::to_string(opened.st_ino);
  JournalRun run;
  {
    JournalStreamVariable variable(journal == Journal::kUnset ? std::nullopt
                                                              : std::optional<std::string>(name));
    run.outcome = testing::RunRedirected(TOVMU_BINARY, arguments,
                                         {.err_fd = err_fd, .limit = std::chrono::seconds(20)});
  }
  ::close(err_fd);
  ::close(other_fd);
  run.err = ReadWhole(err_path);
  std::filesystem::remove(err_path);
  std::filesystem::remove(other_path);
  return run;
}

TEST(JournalStream, ErrorLinesAreTheJournalsErrorsAndTheReportStaysPlain) {
  ScratchDirectory dir;
  std::vector<testing::FixtureDatabase> databases = testing::BatchDatabases();
  testing::WriteBatchFiles(dir, databases, 30);
  std::filesystem::remove(dir.path() / "Tools.TXT");
  const std::string missing =
      "tovmu: Tools: the data file Tools.TXT does not exist; Tools.dat, Tools.idx and "
      "Tools.inx were left as they were\n";
  const std::string usage = "tovmu: --reindex needs the configuration file\nTry 'tovmu --help'.\n";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    Journal journal;
    int status;
    std::string out;
    std::string err;
  };
  const Case kCases[] = {
      {"a database that cannot be rebuilt",
       {"--reindex", "t.cfg"},
       Journal::kStandardError,
       1,
       "PROD: 30 lines indexed\nPAINT.V2: 30 lines indexed\n",
       "<3>" + missing},
      {"the same, standard error not the journal",
       {"--reindex", "t.cfg"},
       Journal::kAnotherFile,
       1,
       "PROD: 30 lines indexed\nPAINT.V2: 30 lines indexed\n",
       missing},
      {"the same, no journal at all",
       {"--reindex", "t.cfg"},
       Journal::kUnset,
       1,
       "PROD: 30 lines indexed\nPAINT.V2: 30 lines indexed\n",
       missing},
      {"a configuration file that is not there",
       {"--check", "none.cfg"},
       Journal::kStandardError,
       2,
       "",
       "<3>tovmu: cannot open none.cfg: No such file or directory\n"},
      {"a malformed command line, two lines",
       {"--reindex"},
       Journal::kStandardError,
       2,
       "",
       "<3>tovmu: --reindex needs the configuration file\n<3>Try 'tovmu --help'.\n"},
      {"the same, no journal", {"--reindex"}, Journal::kUnset, 2, "", usage},
  };
  for (const Case& c : kCases) {
    JournalRun run = RunUnderJournal(c.arguments, c.journal);
    EXPECT_EQ(run.outcome.status, c.status) << c.what;
    EXPECT_EQ(run.outcome.out, c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
}

}  // namespace
}  // namespace tovmu::e2e
