// --reindex and --check as real processes without a terminal, as cron runs them: exit
// statuses, what goes to standard output and standard error, a full disk during one database
// (a small tmpfs, when the test may mount one), the progress line only on a terminal, and
// control codes in names shown visibly.
#include <fcntl.h>
#include <pty.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "harness/batch_fixture.h"
#include "harness/directory_listing.h"
#include "harness/redirected_run.h"

namespace tovmu::e2e {
namespace {

using testing::BatchDatabases;
using testing::BuildThroughMenu;
using testing::DerivedBytes;
using testing::FilesIn;
using testing::FixtureDatabase;
using testing::ProgramOutcome;
using testing::ReadDerived;
using testing::RemoveDerived;
using testing::ScratchDirectory;
using testing::WriteBatchFiles;

// Reads in binary, so CR LF and record bytes compare exactly as they lie on the disk. A file that
// cannot be opened comes back as an empty string, without a failure here.
std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// tovmu run in the current directory without a terminal (RunRedirected).
ProgramOutcome RunTovmu(const std::vector<std::string>& arguments, int err_fd = -1) {
  // The progress test passes a pseudo-terminal as err_fd; the other tests leave it at -1 and read
  // the messages from outcome.err.
  return testing::RunRedirected(TOVMU_BINARY, arguments, err_fd);
}

TEST(BatchProcessTest, ReindexAndCheckWithoutATerminal) {
  ScratchDirectory dir;
  std::vector<FixtureDatabase> databases = BatchDatabases();
  WriteBatchFiles(dir, databases, 500);
  // The expected bytes come from the interactive menu's own build, so --reindex is held to the
  // same output. They are pushed in configuration order: reference[i] belongs to databases[i],
  // though the menu counts from 1.
  std::vector<DerivedBytes> reference;
  for (int i = 1; i <= 3; ++i) {
    reference.push_back(BuildThroughMenu(dir, databases, i));
  }
  // With the menu's files gone, the comparison after --reindex can pass only on files that run
  // wrote itself.
  for (const FixtureDatabase& database : databases) {
    RemoveDerived(dir, database);
  }

  ProgramOutcome missing = RunTovmu({"--check", "t.cfg"});
  EXPECT_EQ(missing.status, 1);
  // rfind with position 0 can match only at the very start, so this is a prefix test. PROD comes
  // first in the configuration, and the reports on the other two are not compared.
  EXPECT_EQ(missing.out.rfind("PROD: missing: PROD.dat, PROD.idx, PROD.inx\n", 0), 0u)
      << missing.out;

  ProgramOutcome reindex = RunTovmu({"--reindex", "t.cfg"});
  EXPECT_EQ(reindex.status, 0);
  EXPECT_EQ(reindex.out,
            "PROD: 500 lines indexed\nTools: 500 lines indexed\nPAINT.V2: 500 lines indexed\n");
  EXPECT_EQ(reindex.err, "") << "no progress line when standard error is not a terminal";
  for (std::size_t i = 0; i < databases.size(); ++i) {
    EXPECT_EQ(ReadDerived(dir, databases[i]), reference[i]) << databases[i].name;
  }

  ProgramOutcome check = RunTovmu({"--check", "t.cfg"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, "PROD: up to date\nTools: up to date\nPAINT.V2: up to date\n");
  EXPECT_EQ(check.err, "");

  // The data file of the middle one goes missing: the others are still rebuilt.
  std::filesystem::remove(dir.path() / "Tools.TXT");
  WriteBatchFiles(dir, {databases[0], databases[2]}, 40, 1);
  // The call above was given only two databases, so the configuration naming all three is written
  // after it. Tools has to be listed for its missing data file to be reported.
  dir.write("t.cfg", testing::ConfigurationText(databases));
  ProgramOutcome partial = RunTovmu({"--reindex", "t.cfg"});
  // One failed database is enough for status 1. The rebuilt ones are still reported on standard
  // output, the failed one on standard error.
  EXPECT_EQ(partial.status, 1);
  EXPECT_EQ(partial.out, "PROD: 40 lines indexed\nPAINT.V2: 40 lines indexed\n");
  EXPECT_EQ(partial.err,
            "tovmu: Tools: the data file Tools.TXT does not exist; Tools.dat, Tools.idx and "
            "Tools.inx were left as they were\n");
  EXPECT_EQ(ReadDerived(dir, databases[1]), reference[1]);
  // --check puts the missing data file among its results on standard output, where --reindex
  // treats it as an error message.
  ProgramOutcome after = RunTovmu({"--check", "t.cfg"});
  EXPECT_EQ(after.status, 1);
  EXPECT_EQ(after.out,
            "PROD: up to date\nTools: the data file Tools.TXT does not exist\n"
            "PAINT.V2: up to date\n");
}

// Status 2 means that the command or its configuration could not be used, while status 1 is left
// for databases that failed or are not up to date.
TEST(BatchProcessTest, UsageErrorsAndUnknownNamesAreStatusTwoAndBuildNothing) {
  ScratchDirectory dir;
  std::vector<FixtureDatabase> databases = BatchDatabases();
  WriteBatchFiles(dir, databases, 10);
  std::vector<std::string> before = FilesIn(dir);
  struct Case {
    std::vector<std::string> arguments;
    const char* err;
  };
  // The first case puts the valid PROD before GONE: every name has to be looked up before the
  // first build starts, or PROD would already have been rebuilt.
  const Case kCases[] = {
      {{"--reindex", "t.cfg", "PROD", "GONE"},
       "tovmu: no database named \"GONE\" in t.cfg\n"
       "tovmu: its databases are PROD, Tools, PAINT.V2; nothing was rebuilt\n"},
      {{"--check", "t.cfg", "PROD"},
       "tovmu: --check takes one configuration file and no database names\n"
       "Try 'tovmu --help'.\n"},
      {{"--reindex"}, "tovmu: --reindex needs the configuration file\nTry 'tovmu --help'.\n"},
      {{"--rebuild", "t.cfg"}, "tovmu: unknown option --rebuild\nTry 'tovmu --help'.\n"},
      {{"--check", "none.cfg"}, "tovmu: cannot open none.cfg: No such file or directory\n"},
  };
  for (const Case& c : kCases) {
    ProgramOutcome outcome = RunTovmu(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.arguments.back();
    EXPECT_EQ(outcome.out, "") << c.arguments.back();
    EXPECT_EQ(outcome.err, c.err) << c.arguments.back();
    EXPECT_EQ(FilesIn(dir), before) << c.arguments.back();
  }
}

// A tmpfs of its own, mounted on a directory for the test's lifetime.
class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& where) : path_(where) {
    std::filesystem::create_directory(path_);
    // Mounting normally needs root. A refusal is only remembered here, and the test then skips
    // itself.
    mounted_ = ::mount("tovmu-test", path_.c_str(), "tmpfs", 0, "size=1m") == 0;
  }
  // MNT_DETACH takes the mount away even while it is busy, as when a failed ASSERT returns with
  // the current directory still on the disk.
  ~SmallDisk() {
    if (mounted_) {
      ::umount2(path_.c_str(), MNT_DETACH);
    }
  }
  bool mounted() const { return mounted_; }

  // Fills the disk with one file, then gives back all but about `spare` bytes.
  void fill_leaving(std::size_t spare) const {
    std::string filler = (path_ / "filler").string();
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string block(4096, 'f');
    off_t size = 0;
    // A short or failed write means the disk is full. Only whole blocks are counted, so a partial
    // last one is cut off too. If 200 blocks fit, size is 819,200, and a spare of 65,536 cuts the
    // file to 753,664 bytes. If no more than spare was written, the file is emptied.
    while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
      size += static_cast<off_t>(block.size());
    }
    EXPECT_EQ(
        ::ftruncate(fd, size > static_cast<off_t>(spare) ? size - static_cast<off_t>(spare) : 0), 0)
        << "giving back room on the filled disk";
    ::close(fd);
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

TEST(BatchProcessTest, FullDiskDuringOneDatabaseKeepsItsOldFilesAndTheNextIsRebuilt) {
  ScratchDirectory scratch;
  // Declared after scratch and so destroyed before it: the unmount comes before scratch's own
  // destructor runs.
  SmallDisk disk(scratch.path() / "disk");
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  }
  FixtureDatabase big;
  big.name = "BIG";
  FixtureDatabase small;
  small.name = "SMALL";
  // Entered only after the mount, since a directory entered earlier would still be the one
  // underneath it.
  std::filesystem::current_path(scratch.path() / "disk");
  auto write = [](const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  };
  write("t.cfg", testing::ConfigurationText({big, small}));
  write("BIG.TXT", testing::BatchDataText(500, 0));
  write("SMALL.TXT", testing::BatchDataText(20, 0));
  // This first build, with room to spare, makes the old set that must survive the failed one, so
  // the test stops if it fails.
  ASSERT_EQ(RunTovmu({"--reindex", "t.cfg"}).status, 0);
  std::string old_records = ReadWhole("BIG.dat");
  std::string old_primary = ReadWhole("BIG.idx");
  std::string old_secondary = ReadWhole("BIG.inx");

  write("BIG.TXT", testing::BatchDataText(3000, 1));  // 240,000 bytes of records: no room
  write("SMALL.TXT", testing::BatchDataText(30, 1));  // 2,400: room enough
  // Filled only after the new data files are written, as they need room too. About 65,536 bytes
  // remain, between the 2,400 SMALL's records take and the 240,000 of BIG's.
  disk.fill_leaving(64 * 1024);
  ProgramOutcome outcome = RunTovmu({"--reindex", "t.cfg"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "SMALL: 30 lines indexed\n");
  EXPECT_EQ(outcome.err.rfind("tovmu: BIG: cannot write ", 0), 0u) << outcome.err;
  EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
  EXPECT_EQ(ReadWhole("BIG.dat"), old_records);
  EXPECT_EQ(ReadWhole("BIG.idx"), old_primary);
  EXPECT_EQ(ReadWhole("BIG.inx"), old_secondary);

  std::filesystem::remove("filler");
  ProgramOutcome check = RunTovmu({"--check", "t.cfg"});
  // BIG.TXT now holds 3000 lines while the kept BIG.dat still has the records of the first 500, so
  // the old set is whole but no longer matches.
  EXPECT_EQ(check.out.rfind("BIG: differs: BIG.dat", 0), 0u) << check.out;
  EXPECT_NE(check.out.find("\nSMALL: up to date\n"), std::string::npos) << check.out;
  EXPECT_EQ(testing::NamesIn("."),
            (std::set<std::string>{".big.tovmu-lock", ".small.tovmu-lock", ".t.cfg.lock", "BIG.TXT",
                                   "BIG.dat", "BIG.idx", "BIG.inx", "SMALL.TXT", "SMALL.dat",
                                   "SMALL.idx", "SMALL.inx", "t.cfg"}))
      << "no temporary file is left on the disk, only the locks' own";
  // Steps off the tmpfs before the destructor unmounts it.
  std::filesystem::current_path(scratch.path());
}

TEST(BatchProcessTest, ProgressLineOnlyWhenStandardErrorIsATerminal) {
  ScratchDirectory dir;
  std::vector<FixtureDatabase> databases = BatchDatabases();
  WriteBatchFiles(dir, databases, 3000);
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ProgramOutcome outcome = RunTovmu({"--reindex", "t.cfg", "PROD"}, slave);
  // The parent's copy has to be closed before the loop below. On Linux, reading the master fails
  // once no slave is open, and that ends the loop; with this copy open, read would wait forever.
  close(slave);
  std::string shown;
  char buffer[4096];
  // Nothing is read until the program has ended, so its whole progress output has to fit in the
  // pseudo-terminal's buffer.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  close(master);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "PROD: 3000 lines indexed\n") << "standard output stays clean";
  EXPECT_NE(shown.find("\rPROD: 0 lines"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\n'), std::string::npos) << "one line, rewritten in place: " << shown;
  EXPECT_EQ(shown.back(), '\r') << "wiped at the end";
}

// The real process's reports with a database name that would clear the screen and a wrong
// option that would ring the bell: each shown as ^[ and ^G on the way out of main, the files
// named with the bytes themselves.
TEST(BatchProcessTest, ControlCodesInNamesAreShownVisibly) {
  ScratchDirectory dir;
  const std::string name = "P\x1b[2JX";
  dir.write("t.cfg", testing::ConfigurationText({testing::NarrowDatabase(name)}));
  dir.write(name + ".TXT", "abcdefghi\r\n");
  ProgramOutcome reindex = RunTovmu({"--reindex", "t.cfg"});
  EXPECT_EQ(reindex.status, 0) << reindex.err;
  // Caret notation adds 64 to the code: ESC is 27, giving 91, "[", and BEL is 7, giving 71, "G".
  // The second "[" is the name's own character.
  EXPECT_EQ(reindex.out, "P^[[2JX: 1 line indexed\n");
  EXPECT_TRUE(std::filesystem::exists(name + ".dat"));
  ProgramOutcome check = RunTovmu({"--check", "t.cfg"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "P^[[2JX: up to date\n");
  ProgramOutcome usage = RunTovmu({"--bell\x07", "t.cfg"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("--bell^G"), std::string::npos) << usage.err;
  EXPECT_EQ(usage.err.find('\x07'), std::string::npos) << usage.err;
}

}  // namespace
}  // namespace tovmu::e2e
