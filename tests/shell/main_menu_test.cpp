// The main menu alone, with stand-in operations: which choice runs which operation, and what
// the menu does around them. The real operations are tested in their layers and, reached from
// the menu of the whole program, in tests/app.
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/headless_display.h"
#include "harness/headless_machine.h"
#include "platform/program_end.h"
#include "shell/frame.h"

namespace tovmu {
namespace {

using testing::HeadlessMachine;

// Records the operations run, in order, and the screen title each found on entry.
class StandInOperations final : public MenuOperations {
 public:
  explicit StandInOperations(const HeadlessMachine& machine) : machine_(machine) {}

  void reindex_database(Session&) override { record("reindex"); }
  bool can_add_database() const override { return room; }
  void add_database(Session&) override { record("add"); }
  void delete_database(Session&) override { record("delete"); }
  void edit_database(Session&) override { record("edit"); }

  bool room = true;
  std::vector<std::string> runs;
  std::vector<std::string> titles;  // the status row when each operation began

 private:
  void record(const char* name) {
    runs.push_back(name);
    titles.push_back(machine_.text(24, 32, 16));
  }
  const HeadlessMachine& machine_;
};

TEST(MainMenuTest, EachChoiceRunsItsOperationAndTheMenuComesBack) {
  HeadlessMachine machine;
  machine.answer("1").answer("2").answer("3").answer("4");
  Session session(machine.machine());
  StandInOperations operations(machine);
  EXPECT_THROW(main_menu(session, operations), ScriptExhausted);
  EXPECT_EQ(operations.runs, (std::vector<std::string>{"reindex", "add", "delete", "edit"}));
  for (const std::string& title : operations.titles) {
    EXPECT_EQ(title, "Select an Option") << "each operation starts from the menu's screen";
  }
  EXPECT_EQ(machine.text(11, 10, 14), "Select [1-5]? ") << "the menu after the last one";
}

TEST(MainMenuTest, ChoiceTwoIsIgnoredWithoutRoomAndOtherAnswersKeepAsking) {
  HeadlessMachine machine;
  machine.answer("2").answer("").answer("7").answer("x").answer("3");
  Session session(machine.machine());
  StandInOperations operations(machine);
  operations.room = false;
  EXPECT_THROW(main_menu(session, operations), ScriptExhausted);
  EXPECT_EQ(operations.runs, std::vector<std::string>{"delete"});
}

TEST(MainMenuTest, ChoiceFiveEndsTheProgramAsTheQuitKeyDoes) {
  HeadlessMachine machine;
  machine.answer("5");
  Session session(machine.machine());
  StandInOperations operations(machine);
  EXPECT_THROW(main_menu(session, operations), QuitKeyPressed);
  EXPECT_TRUE(operations.runs.empty());
}

}  // namespace
}  // namespace tovmu
