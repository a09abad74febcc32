#include "app/locked_operation.h"

#include <gtest/gtest.h>

#include "catalogue/configuration_file.h"
#include "files/configuration_lock.h"
#include "harness/configuration_fixture.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

using testing::ConfigurationText;
using testing::DatabasesNamed;
using testing::HeadlessMachine;
using testing::ScratchDirectory;

class LockedOperationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("t.cfg", ConfigurationText(DatabasesNamed({"A", "B", "C"})));
    session_.config_path = "t.cfg";
    ASSERT_TRUE(read_configuration("t.cfg", catalogue_).ok());
  }

  ScratchDirectory dir_;
  HeadlessMachine machine_;
  Session session_{machine_.machine()};
  Catalogue catalogue_;
};

// Session B read the file before session A deleted a database; B's next operation must see
// A's deletion, so B's own rewrite cannot bring the database back.
TEST_F(LockedOperationTest, AChangeMadeByAnotherSessionIsReadBeforeTheOperation) {
  dir_.write("t.cfg", ConfigurationText(DatabasesNamed({"A", "C"})));
  int count_seen = -1;
  run_locked(session_, catalogue_, [&] {
    count_seen = catalogue_.database_count;
    ASSERT_TRUE(write_configuration("t.cfg", catalogue_).ok());
  });
  EXPECT_EQ(count_seen, 2);
  EXPECT_EQ(dir_.read("t.cfg"), ConfigurationText(DatabasesNamed({"A", "C"})));
}

TEST_F(LockedOperationTest, ALockHeldElsewhereRunsNothingAndSaysSo) {
  ConfigurationLock other;
  ASSERT_EQ(other.try_lock("t.cfg"), ConfigurationLock::Attempt::kTaken);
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

TEST_F(LockedOperationTest, TheLockIsHeldWhileTheOperationRunsAndGivenBackAfter) {
  ConfigurationLock::Attempt during = ConfigurationLock::Attempt::kTaken;
  run_locked(session_, catalogue_, [&] {
    ConfigurationLock probe;
    during = probe.try_lock("t.cfg");
  });
  EXPECT_EQ(during, ConfigurationLock::Attempt::kHeldByAnother);
  ConfigurationLock after;
  EXPECT_EQ(after.try_lock("t.cfg"), ConfigurationLock::Attempt::kTaken);
  after.release();

  EXPECT_THROW(run_locked(session_, catalogue_, [] { throw QuitKeyPressed(); }), QuitKeyPressed);
  ConfigurationLock after_quit;
  EXPECT_EQ(after_quit.try_lock("t.cfg"), ConfigurationLock::Attempt::kTaken);
}

}  // namespace
}  // namespace tovmu
