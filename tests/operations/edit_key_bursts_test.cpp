// The edit operation when the keys that close the editor arrive in one burst with the keys
// after them, as over a slow link or from a busy program: the Esc closes the editor and what
// came with it is thrown away with the other waiting keys, never taken as an Alt key or as an
// answer to the save question.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "catalogue/configuration_file.h"
#include "harness/configuration_fixture.h"
#include "harness/edit_operation_fixture.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"
#include "operations/edit_database.h"

namespace tovmu {
namespace {

using std::chrono::milliseconds;
using testing::ConfigurationText;
using testing::CrLfLines;
using testing::FixtureDatabase;
using testing::HeadlessMachine;
using testing::ScratchDirectory;

class EditKeyBurstsTest : public testing::EditOperationFixture {
 protected:
  void SetUp() override {
    EditOperationFixture::SetUp();
    dir_.write("PROD.TXT", "abcdefghi\r\n");
  }
};

TEST_F(EditKeyBurstsTest, EscNEnterInOneBurstCloseTheEditorAndAreThrownAway) {
  machine_.answer("1");
  machine_.display().arrive(milliseconds(0), U"x\x1bn\r");
  answer_later("");                                     // save: yes
  answer_later("n");                                    // sort: no
  machine_.display().press_when_waiting(keys::kEnter);  // "Press any key" after the build
  edit_database(session_, catalogue_, video_, state_);
  std::string saved = "xabcdefghi";
  saved.resize(79, ' ');
  EXPECT_EQ(dir_.read("PROD.TXT"), CrLfLines({saved}))
      << "the editor closed on the Esc, the n and Enter did not answer the save question";
  EXPECT_EQ(machine_.display().keys_left(), 0u);
}

}  // namespace
}  // namespace tovmu
