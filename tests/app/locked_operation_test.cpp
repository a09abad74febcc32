/*
 * Runs operations through run_locked, and the start-up's repair of index files, against real files
 * with a headless screen and keyboard. The fixture loads a catalogue of three databases; tests
 * then change the file on disk or take the lock through a second ConfigurationLock, so a count
 * still at 3 shows that the catalogue was not read again. A message waits for a key: a test either
 * queues Enter beforehand or expects ScriptExhausted, which leaves the message on the screen to be
 * compared.
 */
#include "app/locked_operation.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/configuration_file.h"
#include "doorfiles/derived_set.h"
#include "files/configuration_lock.h"
#include "files/replacement_file.h"
#include "harness/configuration_fixture.h"
#include "harness/golden_screen.h"
#include "harness/headless_display.h"
#include "harness/headless_machine.h"
#include "harness/scoped_rename_step.h"
#include "harness/scratch_directory.h"
#include "platform/program_end.h"
#include "shell/frame.h"

namespace tovmu {
namespace {

using testing::ConfigurationText;
using testing::DatabasesNamed;
using testing::FrameAttributes;
using testing::FrameDump;
using testing::HeadlessMachine;
using testing::ScratchDirectory;

class LockedOperationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("t.cfg", ConfigurationText(DatabasesNamed({"A", "B", "C"})));
    session_.config_path = "t.cfg";
    // A fatal failure here keeps the test body from running on a catalogue that was never loaded.
    ASSERT_TRUE(read_configuration("t.cfg", catalogue_).ok());
  }

  ScratchDirectory dir_;
  HeadlessMachine machine_;
  // Built from machine_, which must therefore stay declared above it.
  Session session_{machine_.machine()};
  Catalogue catalogue_;
};

// Session B read the file before session A deleted a database; B's next operation must see
// A's deletion, so B's own rewrite cannot bring the database back.
TEST_F(LockedOperationTest, AChangeMadeByAnotherSessionIsReadBeforeTheOperation) {
  dir_.write("t.cfg", ConfigurationText(DatabasesNamed({"A", "C"})));
  // No count can be -1, so an operation that never ran fails the comparison with 2.
  int count_seen = -1;
  run_locked(session_, catalogue_, [&] {
    count_seen = catalogue_.database_count;
    // Writes back what the catalogue holds: had it not been read again, its three entries would
    // put B back in the file.
    ASSERT_TRUE(write_configuration("t.cfg", catalogue_).ok());
  });
  EXPECT_EQ(count_seen, 2);
  EXPECT_EQ(dir_.read("t.cfg"), ConfigurationText(DatabasesNamed({"A", "C"})));
}

TEST_F(LockedOperationTest, ALockHeldElsewhereRunsNothingAndSaysSo) {
  ConfigurationLock other;
  ASSERT_EQ(other.try_lock("t.cfg"), ConfigurationLock::Attempt::kTaken);
  // One database on disk against three in memory: a second reading would turn the count into 1.
  dir_.write("t.cfg", ConfigurationText(DatabasesNamed({"A"})));
  machine_.press(keys::kEnter);
  bool ran = false;
  run_locked(session_, catalogue_, [&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(catalogue_.database_count, 3) << "not even read again";
  EXPECT_NE(machine_.row(10).find("Another copy of TOVMU is working on t.cfg."), std::string::npos)
      << machine_.dump();
  EXPECT_EQ(machine_.display().keys_left(), 0u) << "waited for a key";
}

// The file was emptied or cut short since it was read: the operation is not run, the
// catalogue stays as it was, and no lock file is made for a configuration nobody can use.
TEST_F(LockedOperationTest, AConfigurationMadeUnusableRunsNothingAndLeavesNoLockFile) {
  const std::string whole = ConfigurationText(DatabasesNamed({"A"}));
  // Each round queues its own Enter, since each refusal uses up one key.
  for (const std::string& bytes : {std::string(), whole.substr(0, whole.size() / 2)}) {
    SCOPED_TRACE(bytes.size());
    dir_.write("t.cfg", bytes);
    machine_.press(keys::kEnter);
    bool ran = false;
    run_locked(session_, catalogue_, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(catalogue_.database_count, 3);
    EXPECT_NE(machine_.dump().find("cannot be read again"), std::string::npos) << machine_.dump();
    EXPECT_FALSE(dir_.exists(".t.cfg.lock"));
  }
}

TEST_F(LockedOperationTest, TheLockIsHeldWhileTheOperationRunsAndGivenBackAfter) {
  // Starts as the opposite of the expected result, so an operation that never ran cannot pass.
  ConfigurationLock::Attempt during = ConfigurationLock::Attempt::kTaken;
  run_locked(session_, catalogue_, [&] {
    ConfigurationLock probe;
    during = probe.try_lock("t.cfg");
  });
  EXPECT_EQ(during, ConfigurationLock::Attempt::kHeldByAnother);
  ConfigurationLock after;
  EXPECT_EQ(after.try_lock("t.cfg"), ConfigurationLock::Attempt::kTaken);
  // Without this the next run_locked would find the lock held and never reach the throw.
  after.release();

  // The exception has to pass through run_locked to the caller, and the lock must be given back on
  // that way out too.
  EXPECT_THROW(run_locked(session_, catalogue_, [] { throw QuitKeyPressed(); }), QuitKeyPressed);
  ConfigurationLock after_quit;
  EXPECT_EQ(after_quit.try_lock("t.cfg"), ConfigurationLock::Attempt::kTaken);
}

// The frame as the start-up or the main menu leaves it, with text on the rows a message will
// use.
void DrawFrame(Session& session) {
  redraw_frame(session, FrameMode::kRedrawOnly);
  session.console.locate(10, 1);
  // Five rows of 80 fill rows 10 to 14, so whatever a message fails to clear shows up as x in the
  // dump.
  session.console.print(std::string(5 * 80, 'x'));
}

// The lock refusal on the cleared work region from row 10, a long path broken between words.
TEST_F(LockedOperationTest, GoldenLockRefusal) {
  // With the file name and full stop the path takes 65 columns; after the 35 of "Another copy of
  // TOVMU is working on" and a blank that makes 101, so it moves whole to row 11.
  const std::string directory = "configuration-files-of-the-door/node-one-of-the-board";
  std::filesystem::create_directories(dir_.path() / directory);
  session_.config_path = directory + "/tovrel.cfg";
  dir_.write(session_.config_path, ConfigurationText(DatabasesNamed({"A"})));
  ConfigurationLock other;
  ASSERT_EQ(other.try_lock(session_.config_path), ConfigurationLock::Attempt::kTaken);
  DrawFrame(session_);
  EXPECT_THROW(run_locked(session_, catalogue_, [] {}), ScriptExhausted);
  EXPECT_EQ(machine_.dump(),
            FrameDump({{10, "Another copy of TOVMU is working on"},
                       {11, "configuration-files-of-the-door/node-one-of-the-board/tovrel.cfg."},
                       {12, "Nothing was changed; try again when it has finished."},
                       {14, "                              Press a key"}},
                      1, ""));
  EXPECT_EQ(machine_.attribute_dump(), FrameAttributes(1, 0));
}

// A set left half replaced by a killed run: the start-up's repair report, in whole words ("the
// new on|es" was cut at column 80).
TEST_F(LockedOperationTest, GoldenRepairReport) {
  dir_.write("t.cfg", ConfigurationText(DatabasesNamed({"ABC"})));
  ASSERT_TRUE(read_configuration("t.cfg", catalogue_).ok());
  const std::vector<std::string> names = {"ABC.dat", "ABC.idx", "ABC.inx"};
  for (const std::string& name : names) {
    dir_.write(name, "old " + name);
  }
  // The kill ends a whole process, so the install runs in a child and the test survives to look at
  // the files.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    testing::ScopedRenameStep step({{2, testing::RenameAction::kKill}});
    SetLock lock;
    // Leaves by _exit so that the child never returns into the test runner it was copied from.
    if (!lock_derived_set(lock, DerivedSetNamesOf("ABC")).ok()) {
      ::_exit(1);
    }
    ReplacementFile files[3];
    for (std::size_t i = 0; i < 3; ++i) {
      if (!files[i].create(names[i], LinkRule::kReplaceLink).ok()) {
        ::_exit(1);
      }
      files[i].write("new " + names[i]);
    }
    ReplacementFile* all[] = {&files[0], &files[1], &files[2]};
    install_derived_set(all, lock);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Either _exit status fails here: 1 means the preparation failed, 0 that the install ended
  // without being killed.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the install was to be killed between its renames";

  DrawFrame(session_);
  EXPECT_THROW(repair_derived_sets(session_, catalogue_), ScriptExhausted);
  // Row 10 ends at column 77; a blank and "ones" would need 82, so the word goes to row 11.
  EXPECT_EQ(machine_.dump(),
            FrameDump({{10,
                        "The index files of ABC were left half replaced by a run that "
                        "stopped; the new"},
                       {11, "ones are now in place."},
                       {13, "                              Press a key"}},
                      1, ""));
  EXPECT_EQ(machine_.attribute_dump(), FrameAttributes(1, 0));
  EXPECT_EQ(dir_.read("ABC.idx"), "new ABC.idx") << "the repair finished the renames";
}

}  // namespace
}  // namespace tovmu
