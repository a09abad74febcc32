// An edit left unsaved (the run ended in the editor) keeps its text in the recovery copy, and
// every place the operator looks names it: the start-up's note (unless another copy is editing
// the file right now), --check (a warning with the
// copy's time, exit status 1 even with every set whole), --reindex (which indexes the file
// as it is and leaves the copy) and --import (refused). The copy is made by a real edit of the
// whole program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/batch_check.h"
#include "app/batch_import.h"
#include "app/batch_reindex.h"
#include "app/command_line.h"
#include "doorfiles/recovery_copy.h"
#include "files/edit_lock.h"
#include "harness/batch_fixture.h"
#include "harness/headless_program.h"
#include "harness/scratch_directory.h"
#include "operations/edit_recovery.h"

namespace tovmu {
namespace {

using testing::BatchDatabases;
using testing::BuildThroughMenu;
using testing::FixtureDatabase;
using testing::HeadlessProgram;
using testing::ProgramOutcome;
using testing::RunBatchMode;
using testing::ScratchDirectory;
using testing::WriteBatchFiles;

class UnsavedEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBatchFiles(dir_, databases_, 20);
    for (int i = 1; i <= 3; ++i) {
      BuildThroughMenu(dir_, databases_, i);
    }
    data_before_ = dir_.read("Tools.TXT");
    // Menu choice 4 on Tools; a line typed, then the keys stop and the run ends in the editor.
    HeadlessProgram program;
    program.press(keys::kEnter).answer("4").answer("2").type("NEW LINE").press(keys::kEnter);
    ASSERT_TRUE(program.run({"t.cfg"}).script_exhausted);
    CopyReading copy = ReadRecoveryCopy("Tools.TXT");
    ASSERT_EQ(copy.finding, CopyFinding::kFound) << copy.cause;
    copy_time_ = CopyTimeText(copy.copy.origin.copied);
    copy_bytes_ = dir_.read(".Tools.TXT.tovmu-recover");
  }

  void ExpectFilesAsLeft() {
    EXPECT_EQ(dir_.read("Tools.TXT"), data_before_);
    EXPECT_EQ(dir_.read(".Tools.TXT.tovmu-recover"), copy_bytes_);
  }

  ScratchDirectory dir_;
  std::vector<FixtureDatabase> databases_ = BatchDatabases();
  std::string data_before_;
  std::string copy_time_;
  std::string copy_bytes_;
};

TEST_F(UnsavedEditTest, TheEditLeftItsTextInTheCopyAndTheDataFileAsItWas) {
  CopyReading copy = ReadRecoveryCopy("Tools.TXT");
  ASSERT_EQ(copy.finding, CopyFinding::kFound);
  EXPECT_EQ(copy.copy.text.lines[1], "NEW LINE");
  EXPECT_EQ(copy.copy.origin.database_name, "Tools");
  EXPECT_EQ(copy.copy.origin.configuration, "t.cfg");
  ExpectFilesAsLeft();
}

TEST_F(UnsavedEditTest, TheStartUpNamesTheDatabaseWithTheCopysTime) {
  HeadlessProgram program;
  program.press(keys::kEnter);
  ASSERT_TRUE(program.run({"t.cfg"}).script_exhausted);
  std::string note = "An unsaved edit is kept in a recovery copy for Tools (" + copy_time_ +
                     "); Edit a Database offers it.";
  std::string shown = program.row(10) + program.row(11);
  EXPECT_NE(shown.find(note.substr(0, 60)), std::string::npos) << shown;
  EXPECT_NE(shown.find(copy_time_), std::string::npos) << shown;
  ExpectFilesAsLeft();
}

// While another copy edits the file (it holds the edit lock), its copy is work in progress, not
// an edit left: the start-up goes straight to the menu.
TEST_F(UnsavedEditTest, TheStartUpPassesOverACopyWhoseFileIsBeingEdited) {
  EditLock other_copy;
  ASSERT_EQ(other_copy.try_lock("Tools.TXT"), EditLock::Attempt::kTaken);
  HeadlessProgram program;
  program.press(keys::kEnter);
  ASSERT_TRUE(program.run({"t.cfg"}).script_exhausted);
  EXPECT_EQ(program.text(24, 32, 16), "Select an Option");
  ExpectFilesAsLeft();
}

TEST_F(UnsavedEditTest, TheCheckWarnsOfItAndEndsWithOneThoughEverySetIsWhole) {
  ProgramOutcome outcome =
      RunBatchMode([](const BatchStreams& streams) { return RunCheck("t.cfg", streams); });
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "PROD: up to date\nTools: up to date; unsaved edit (recovery copy of " +
                             copy_time_ + ")\nPAINT.V2: up to date\n");
  ExpectFilesAsLeft();
}

TEST_F(UnsavedEditTest, AReindexIndexesTheFileAsItIsAndLeavesTheCopy) {
  ProgramOutcome outcome = RunBatchMode(
      [](const BatchStreams& streams) { return RunReindex("t.cfg", {"Tools"}, streams); });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "Tools: 20 lines indexed\nTools: unsaved edit (recovery copy of " +
                             copy_time_ + ") not indexed and left for the next edit\n");
  ExpectFilesAsLeft();
}

// The copy would be offered over the imported lines at the next edit, or the imported lines
// would stand in place of the text the copy was made from: the import waits for the operator
// to take or throw away the edit, and a dry run says it would.
TEST_F(UnsavedEditTest, AnImportIsRefusedAndChangesNothing) {
  dir_.write("in.csv", "Acme,Bolt,1\r\n");
  const std::string derived = dir_.read("Tools.dat") + dir_.read("Tools.idx");
  for (bool dry_run : {false, true}) {
    std::vector<std::string> words = {"--import", "t.cfg", "tools", "in.csv"};
    if (dry_run) {
      words.emplace_back("--dry-run");
    }
    const CsvCommand command = ParseCommandLine(words).csv;
    ProgramOutcome outcome =
        RunBatchMode([&](const BatchStreams& streams) { return RunImport(command, streams, -1); });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "tovmu: Tools: unsaved edit (recovery copy of " + copy_time_ +
                  (dry_run ? "), which an import refuses\n"
                           : "); take it or throw it away in Edit a Database first; nothing "
                             "was changed\n"));
    ExpectFilesAsLeft();
    EXPECT_EQ(dir_.read("Tools.dat") + dir_.read("Tools.idx"), derived);
  }
}

}  // namespace
}  // namespace tovmu
