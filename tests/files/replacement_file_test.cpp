#include "files/replacement_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "files/file_path.h"
#include "files/rename_step.h"
#include "harness/directory_listing.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::NamesIn;
using testing::ScratchDirectory;

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(ReplacementFileTest, ReplacesTheTargetWholeAndKeepsItsPermissions) {
  ScratchDirectory dir;
  dir.write("tovrel.cfg", "old contents\r\n");
  ASSERT_EQ(::chmod("tovrel.cfg", 0640), 0);
  {
    ReplacementFile file;
    ASSERT_TRUE(file.create("tovrel.cfg").ok());
    ASSERT_TRUE(file.write_line("first").ok());
    ASSERT_TRUE(file.write("second").ok());
    ASSERT_TRUE(file.write_line("").ok());
    EXPECT_EQ(dir.read("tovrel.cfg"), "old contents\r\n") << "replaced before the commit";
    ASSERT_TRUE(file.install().ok());
  }
  EXPECT_EQ(dir.read("tovrel.cfg"), "first\r\nsecond\r\n");
  EXPECT_EQ(ModeOf("tovrel.cfg"), 0640u);
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"tovrel.cfg"});
}

TEST(ReplacementFileTest, PiecesLargeAndSmallArriveInOrder) {
  ScratchDirectory dir;
  // Small pieces are gathered, pieces of the buffer's size or more go straight through; the
  // file must hold them all in the order written either way.
  const std::size_t kSizes[] = {10, 70000, 65536, 3, 200000, 65535, 1};
  std::string expected;
  {
    ReplacementFile file;
    ASSERT_TRUE(file.create("big.dat").ok());
    char fill = 'a';
    for (std::size_t size : kSizes) {
      std::string piece(size, fill++);
      expected += piece;
      ASSERT_TRUE(file.write(piece).ok());
    }
    ASSERT_TRUE(file.install().ok());
  }
  EXPECT_TRUE(dir.read("big.dat") == expected);
}

// The write-out that a file asks for on its way (every kWriteOutStep bytes, and when a caller
// starts it before finishing) changes nothing of what the file holds, whenever it comes: in
// the middle of a gathered piece, after a move, or twice in a row.
TEST(ReplacementFileTest, StartingTheWriteOutChangesNothingWritten) {
  ScratchDirectory dir;
  const std::size_t kStep = static_cast<std::size_t>(kWriteOutStep);
  std::string expected;
  {
    ReplacementFile first;
    ASSERT_TRUE(first.create("big.dat").ok());
    auto write = [&expected](ReplacementFile& file, std::size_t size, char fill) {
      std::string piece(size, fill);
      expected += piece;
      ASSERT_TRUE(file.write(piece).ok());
    };
    write(first, kStep - 7, 'a');
    write(first, 100, 'b');  // crosses a step while gathered
    first.start_write_out();
    write(first, 3, 'c');
    ReplacementFile file(std::move(first));
    write(file, 2 * kStep + 1, 'd');
    file.start_write_out();
    file.start_write_out();
    write(file, 5, 'e');
    ASSERT_TRUE(file.install().ok());
    file.start_write_out();  // once installed there is nothing left to do
  }
  EXPECT_TRUE(dir.read("big.dat") == expected);
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"big.dat"});
}

TEST(ReplacementFileTest, NewFileTakesTheUsualPermissions) {
  ScratchDirectory dir;
  mode_t mask = ::umask(022);
  {
    ReplacementFile file;
    ASSERT_TRUE(file.create("NEW.DAT").ok());
    ASSERT_TRUE(file.write("x").ok());
    ASSERT_TRUE(file.install().ok());
  }
  ::umask(mask);
  EXPECT_EQ(dir.read("NEW.DAT"), "x");
  EXPECT_EQ(ModeOf("NEW.DAT"), 0644u);
}

// A quit or an error unwinds past the writer: before install the old file must stay whole
// and no temporary file may be left beside it, finished or not.
TEST(ReplacementFileTest, DestroyedBeforeInstallLeavesTheOldFileWhole) {
  ScratchDirectory dir;
  const std::string old(200 * 1024, 'o');  // more than the write buffer, so bytes reach disk
  for (bool finished : {false, true}) {
    dir.write("DATA.TXT", old);
    {
      ReplacementFile file;
      ASSERT_TRUE(file.create("DATA.TXT").ok());
      ASSERT_TRUE(file.write(std::string(150 * 1024, 'n')).ok());
      if (finished) {
        ASSERT_TRUE(file.finish().ok());
      }
      EXPECT_EQ(NamesIn(dir.path()).size(), 2u) << "the temporary file sits beside the target";
    }
    EXPECT_EQ(dir.read("DATA.TXT"), old) << (finished ? "finished" : "unfinished");
    EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"DATA.TXT"});
  }
}

// A full disk cannot be made unprivileged; a file size limit makes write() fail the same way
// (EFBIG instead of ENOSPC). The limit is set in a child so the test process keeps its own.
TEST(ReplacementFileTest, FailedWriteIsReportedAndTheOldFileStays) {
  ScratchDirectory dir;
  dir.write("tovrel.cfg", "old\r\n");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ReplacementFile file;
    if (!file.create("tovrel.cfg").ok()) {
      ::_exit(1);
    }
    FileStatus status;
    for (int i = 0; i < 100 && status.ok(); ++i) {
      status = file.write(std::string(1000, 'x'));
    }
    if (status.ok()) {
      status = file.install();
    }
    // Once failed, the file keeps saying so: nothing is installed afterwards.
    bool stays_failed = !file.install().ok();
    ::_exit(status.ok()                                   ? 2
            : !stays_failed                               ? 3
            : status.error == error_number::kFileNotFound ? 4
                                                          : 0);
  }
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFEXITED(wait_status));
  EXPECT_EQ(WEXITSTATUS(wait_status), 0)
      << "1: create failed, 2: failure not reported, 3: failure forgotten, 4: reported as 53";
  EXPECT_EQ(dir.read("tovrel.cfg"), "old\r\n");
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"tovrel.cfg"});
}

TEST(ReplacementFileTest, ExistingFileIsReplacedUnderItsOwnName) {
  ScratchDirectory dir;
  std::filesystem::create_directory("Data");
  dir.write("Data/Hardware.dat", "old");
  ReplacementFile file;
  ASSERT_TRUE(file.create("DATA\\HARDWARE.DAT").ok());
  EXPECT_EQ(file.target(), "Data/Hardware.dat");
  ASSERT_TRUE(file.write("new").ok());
  ASSERT_TRUE(file.install().ok());
  EXPECT_EQ(dir.read("Data/Hardware.dat"), "new");

  // A new file keeps the name as given, in the directory that exists.
  ReplacementFile created;
  ASSERT_TRUE(created.create("DATA\\MODEMS.DAT").ok());
  ASSERT_TRUE(created.install().ok());
  EXPECT_EQ(NamesIn(dir.path() / "Data"), (std::set<std::string>{"Hardware.dat", "MODEMS.DAT"}));
}

TEST(ReplacementFileTest, ALinkStaysALinkToTheReplacedFile) {
  ScratchDirectory dir;
  dir.write("real.cfg", "old");
  std::filesystem::create_symlink("real.cfg", "tovrel.cfg");
  ReplacementFile file;
  ASSERT_TRUE(file.create("tovrel.cfg").ok());
  ASSERT_TRUE(file.write("new").ok());
  ASSERT_TRUE(file.install().ok());
  EXPECT_TRUE(std::filesystem::is_symlink("tovrel.cfg"));
  EXPECT_EQ(dir.read("real.cfg"), "new");
}

TEST(ReplacementFileTest, CreateInAMissingDirectoryIsNotAMissingFile) {
  ScratchDirectory dir;
  ReplacementFile file;
  FileStatus status = file.create("NOWHERE\\FILE.DAT");
  EXPECT_EQ(status.error, error_number::kPathNotFound) << status.cause;
  EXPECT_NE(status.cause.find("NOWHERE/FILE.DAT"), std::string::npos) << status.cause;
  EXPECT_EQ(file.create("").error, error_number::kBadFileName);
}

// A link planted at the name of a file of the program's own making: the new file takes the
// name, the link goes, and the file it pointed to is not touched.
TEST(ReplacementFileTest, ReplaceLinkRuleReplacesThePlantedLinkNotItsTarget) {
  ScratchDirectory dir;
  const std::string victim = "precious contents\r\n";
  dir.write("victim", victim);
  ASSERT_EQ(::chmod("victim", 0600), 0);
  std::filesystem::create_symlink(dir.path() / "victim", "HARDWARE.idx");
  ReplacementFile file;
  ASSERT_TRUE(file.create("HARDWARE.idx", LinkRule::kReplaceLink).ok());
  EXPECT_EQ(file.target(), "HARDWARE.idx");
  ASSERT_TRUE(file.write("index data").ok());
  ASSERT_TRUE(file.install().ok());
  EXPECT_FALSE(std::filesystem::is_symlink("HARDWARE.idx"));
  EXPECT_EQ(dir.read("HARDWARE.idx"), "index data");
  EXPECT_EQ(dir.read("victim"), victim);
  EXPECT_EQ(ModeOf("victim"), 0600u);
}

// The rule of sticky directories: a link is followed when it is the running user's or the
// directory owner's. Links of another user can only be made by root.
TEST(ReplacementFileTest, LinkOfAnotherUserIsRefusedAndItsTargetKept) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "making a link of another user needs root";
  }
  ScratchDirectory dir;
  dir.write("victim", "victim\r\n");
  std::filesystem::create_symlink(dir.path() / "victim", "tovrel.cfg");
  ASSERT_EQ(::lchown("tovrel.cfg", 4321, 4321), 0);
  ReplacementFile file;
  FileStatus status = file.create("tovrel.cfg");
  EXPECT_EQ(status.error, error_number::kPermissionDenied) << status.cause;
  EXPECT_NE(status.cause.find("tovrel.cfg"), std::string::npos) << status.cause;
  EXPECT_FALSE(file.install().ok());
  EXPECT_EQ(dir.read("victim"), "victim\r\n");
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{"tovrel.cfg", "victim"}));

  // The same link in a directory of that user is the directory owner's to make, so it is
  // followed, to a file that user could replace themselves (replacement_through_links_test.cpp
  // has the places they could not).
  std::filesystem::create_directory("door");
  ASSERT_EQ(::chown("door", 4321, 4321), 0);
  std::filesystem::create_directory("theirs");
  ASSERT_EQ(::chown("theirs", 4321, 4321), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // so that they may pass
  dir.write("theirs/kept", "kept\r\n");
  std::filesystem::create_symlink(dir.path() / "theirs" / "kept", "door/tovrel.cfg");
  ASSERT_EQ(::lchown("door/tovrel.cfg", 4321, 4321), 0);
  ReplacementFile trusted;
  FileStatus followed = trusted.create("door/tovrel.cfg");
  ASSERT_TRUE(followed.ok()) << followed.cause;
  ASSERT_TRUE(trusted.write("new").ok());
  ASSERT_TRUE(trusted.install().ok());
  EXPECT_EQ(dir.read("theirs/kept"), "new");
  EXPECT_EQ(dir.read("victim"), "victim\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink("door/tovrel.cfg"));
}

TEST(ReplacementFileTest, KeepsTheOwnerAndGroupOfTheReplacedFile) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a file to another owner needs root";
  }
  ScratchDirectory dir;
  dir.write("tovrel.cfg", "old\r\n");
  ASSERT_EQ(::chown("tovrel.cfg", 4321, 8765), 0);
  ASSERT_EQ(::chmod("tovrel.cfg", 0600), 0);
  ReplacementFile file;
  ASSERT_TRUE(file.create("tovrel.cfg").ok());
  ASSERT_TRUE(file.write("new\r\n").ok());
  ASSERT_TRUE(file.install().ok());
  struct stat info {};
  ASSERT_EQ(::stat("tovrel.cfg", &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(dir.read("tovrel.cfg"), "new\r\n");
}

// The temporary of a run killed after it wrote part of the new file: left beside the target,
// its name returned. The kill is the child's own, so nothing of the replacement is undone.
std::string KilledRunsTemporary(const std::string& target, LinkRule links) {
  int names[2];
  EXPECT_EQ(::pipe(names), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ReplacementFile file;
    if (file.create(target, links).ok() && file.write(std::string(100000, 'n')).ok()) {
      std::string name = LastPartOf(file.temporary());
      (void)!::write(names[1], name.data(), name.size());
    }
    ::close(names[1]);
    std::raise(SIGKILL);
  }
  ::close(names[1]);
  char name[256] = {};
  ssize_t got = ::read(names[0], name, sizeof name - 1);
  ::close(names[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the child was to kill itself";
  return got > 0 ? std::string(name, static_cast<std::size_t>(got)) : std::string();
}

// The sweep of stale temporaries, beside each kind of target (a derived file, a data file, the
// configuration file): what a killed run left, and a stale one of the exact pattern, go; every
// other name stays, whatever its likeness: an operator's backup, a neighbour's files, the old
// six-letter shape, names one letter off the pattern, a directory or a link of the pattern.
TEST(ReplacementFileTest, TheSweepRemovesOnlyTheProgramsOwnTemporaries) {
  struct Target {
    std::string name;
    LinkRule links;
  };
  const Target kTargets[] = {{"PROD.dat", LinkRule::kReplaceLink},
                             {"PROD.TXT", LinkRule::kFollowTrusted},
                             {"tovrel.cfg", LinkRule::kFollowTrusted}};
  for (const Target& target : kTargets) {
    SCOPED_TRACE(target.name);
    ScratchDirectory dir;
    const std::string& t = target.name;
    dir.write(t, "old");
    const std::set<std::string> kKept = {
        "." + t + ".backup",           "." + t + ".before",          "." + t + ".123456",
        "." + t + ".Ab12Cd",           "." + t + ".tovmu-new.Ab12C", "." + t + ".tovmu-new.Ab12Cd7",
        "." + t + ".tovmu-new.ab-12c", t + ".tovmu-new.Ab12Cd",      ".x" + t + ".tovmu-new.Ab12Cd",
        "." + t + ".tovmu-old.Ab12Cd", "." + t + "tovmu-new.Ab12Cd", ".OTHER.dat.tovmu-new.Ab12Cd"};
    for (const std::string& name : kKept) {
      dir.write(name, "someone else's");
    }
    std::filesystem::create_directory(dir.path() / ("." + t + ".tovmu-new.Dir123"));
    dir.write("victim", "victim");
    std::filesystem::create_symlink(dir.path() / "victim",
                                    dir.path() / ("." + t + ".tovmu-new.Lnk123"));
    const std::string leftover = KilledRunsTemporary(t, target.links);
    ASSERT_TRUE(IsTemporaryNameOf(leftover, t)) << leftover;
    ASSERT_TRUE(dir.exists(leftover));
    dir.write("." + t + ".tovmu-new.zzzzzz", "stale");
    {
      ReplacementFile file;
      ASSERT_TRUE(file.create(t, target.links).ok());
      EXPECT_TRUE(IsTemporaryNameOf(LastPartOf(file.temporary()), t)) << file.temporary();
      ASSERT_TRUE(file.write("new").ok());
      ASSERT_TRUE(file.install().ok());
    }
    std::set<std::string> expected = kKept;
    expected.insert({t, "victim", "." + t + ".tovmu-new.Dir123", "." + t + ".tovmu-new.Lnk123"});
    EXPECT_EQ(NamesIn(dir.path()), expected);
    for (const std::string& name : kKept) {
      EXPECT_EQ(dir.read(name), "someone else's") << name;
    }
    EXPECT_EQ(dir.read("victim"), "victim");
    EXPECT_EQ(dir.read(t), "new");
  }
}

// A file of the exact pattern that the running user could not have made (a neighbour's, in a
// shared directory) is not the program's to remove, even for a run as root; one that a run as
// root handed to the target's owner, as it does as soon as it makes one, is.
TEST(ReplacementFileTest, TheSweepLeavesAnotherUsersFileOfThePattern) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "files of another user need root";
  }
  ScratchDirectory dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
  dir.write("tovrel.cfg", "old");
  ASSERT_EQ(::chown("tovrel.cfg", 4321, 4321), 0);
  dir.write(".tovrel.cfg.tovmu-new.Nbr123", "a neighbour's");
  ASSERT_EQ(::chown(".tovrel.cfg.tovmu-new.Nbr123", 5555, 5555), 0);
  dir.write(".tovrel.cfg.tovmu-new.Own123", "handed to the owner by a killed run");
  ASSERT_EQ(::chown(".tovrel.cfg.tovmu-new.Own123", 4321, 4321), 0);
  ReplacementFile file;
  ASSERT_TRUE(file.create("tovrel.cfg").ok());
  ASSERT_TRUE(file.install().ok());
  EXPECT_EQ(NamesIn(dir.path()),
            (std::set<std::string>{"tovrel.cfg", ".tovrel.cfg.tovmu-new.Nbr123"}));
  EXPECT_EQ(dir.read(".tovrel.cfg.tovmu-new.Nbr123"), "a neighbour's");
}

// A derived file replaced by root keeps its old owner only when that owner owns the directory
// or the file it is made from; anyone else was only first to create the name (a neighbour in
// a sticky shared directory), and the new file is root's, its mode the old one's but never
// wider than 0644, and the replacement says so. Sticky or not makes no difference to root.
TEST(ReplacementFileTest, AFileOfTheProgramsMakingIsGivenOnlyToItsRightfulOwner) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "files of other users need root";
  }
  constexpr uid_t kDirectoryOwner = 4321;
  constexpr uid_t kDataOwner = 5555;
  constexpr uid_t kNeighbour = 6666;
  struct Case {
    const char* who;
    uid_t maker;
    mode_t old_mode;
    bool kept;
    mode_t new_mode;
  };
  const Case kCases[] = {
      {"the directory's owner", kDirectoryOwner, 0664, true, 0664},
      {"the data file's owner", kDataOwner, 0640, true, 0640},
      {"root", 0, 0600, true, 0600},
      {"a neighbour, umask 077", kNeighbour, 0600, false, 0600},
      {"a neighbour, all may write", kNeighbour, 0666, false, 0644},
      {"a neighbour, set-id and executable", kNeighbour, 06775, false, 0644},
  };
  for (bool sticky : {true, false}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.who) + (sticky ? ", sticky" : ", not sticky"));
      ScratchDirectory dir;
      ASSERT_EQ(::chown(dir.path().c_str(), kDirectoryOwner, kDirectoryOwner), 0);
      ASSERT_EQ(::chmod(dir.path().c_str(), sticky ? 01777 : 0777), 0);
      dir.write("PROD.dat", "");
      ASSERT_EQ(::chown("PROD.dat", c.maker, c.maker), 0);
      ASSERT_EQ(::chmod("PROD.dat", c.old_mode), 0);
      ReplacementFile file;
      ASSERT_TRUE(file.create("PROD.dat", LinkRule::kReplaceLink, kDataOwner).ok());
      ASSERT_TRUE(file.write("records").ok());
      std::string note = file.note();
      ASSERT_TRUE(file.install().ok());
      struct stat info {};
      ASSERT_EQ(::stat("PROD.dat", &info), 0);
      EXPECT_EQ(info.st_uid, c.kept ? c.maker : 0u);
      EXPECT_EQ(info.st_gid, c.kept ? static_cast<gid_t>(c.maker) : ::getegid());
      EXPECT_EQ(info.st_mode & 07777, c.new_mode);
      EXPECT_EQ(dir.read("PROD.dat"), "records");
      EXPECT_EQ(note.empty(), c.kept) << note;
      if (!c.kept) {
        EXPECT_NE(note.find("PROD.dat belonged to uid 6666"), std::string::npos) << note;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.new_mode));
        EXPECT_NE(note.find(std::string("root's, mode ") + mode), std::string::npos) << note;
      }
    }
  }
}

TEST(ReplacementFileTest, FailedRenameIsReportedAndLeavesTheOldFile) {
  ScratchDirectory dir;
  dir.write("tovrel.cfg", "old");
  RenameStep previous = SetRenameStep([](const std::string&, const std::string&) {
    errno = EPERM;
    return -1;
  });
  ReplacementFile file;
  ASSERT_TRUE(file.create("tovrel.cfg").ok());
  ASSERT_TRUE(file.write("new").ok());
  FileStatus status = file.install();
  SetRenameStep(previous);
  EXPECT_EQ(status.error, error_number::kPermissionDenied) << status.cause;
  EXPECT_EQ(dir.read("tovrel.cfg"), "old");
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"tovrel.cfg"});
}

}  // namespace
}  // namespace tovmu
