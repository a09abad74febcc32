/*
 * Feeds file statuses to the session's error check and reads back both the screen and the
 * ProgramEnd it throws. The first test walks one session from unarmed to armed, then on to an
 * error that ends the program; the second compares the whole screen, text and colours, before and
 * after such an end.
 */
#include "shell/error_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/headless_machine.h"
#include "platform/program_end.h"
#include "shell/session.h"

namespace tovmu {
namespace {

using testing::HeadlessMachine;

TEST(ErrorHandlerTest, PassesOverAMissingFileOnceArmedAndPrintsOtherNumbers) {
  HeadlessMachine program;
  Session session(program.machine());
  FileStatus missing = FileStatus::Failure(error_number::kFileNotFound, "x: missing");
  // Before arm() even a missing file, which the armed check lets through, ends the program.
  EXPECT_THROW(session.errors.check(missing, 7), ProgramEnd) << "not armed yet";

  session.errors.arm();
  session.errors.check(FileStatus::Ok(), 7);
  session.errors.check(missing, 7);
  session.console.locate(20, 3);
  try {
    session.errors.check(FileStatus::Failure(error_number::kDiskFull, "x: disk full"), 34);
    FAIL() << "a full disk ends the program";
  } catch (const ProgramEnd& end) {
    EXPECT_TRUE(end.keep_screen());
    EXPECT_NE(end.status(), 0);
  }
  EXPECT_EQ(program.text(20, 3, 4), " 61 ");
  // Print zones are 14 columns wide. The error number fills columns 3 to 6, so the next zone
  // starts at column 15.
  EXPECT_EQ(program.text(20, 15, 4), " 34 ") << "location from the next print zone";
  EXPECT_EQ(session.console.row(), 21);
}

// The cause under the numbers, in whole words on rows cleared to their ends; the rest of the
// screen as it was.
TEST(ErrorHandlerTest, GoldenCauseUnderTheNumbers) {
  HeadlessMachine program;
  Session session(program.machine());
  session.errors.arm();
  // A filled screen makes any cell that is wrongly cleared or left uncleared show up in the
  // comparison.
  program.fill_pattern();
  const std::string before = program.dump();
  const std::string attributes_before = program.attribute_dump();
  session.console.colour(11, 1);
  session.console.locate(20, 1);
  const std::string cause =
      "cannot write C:\\DOOR\\DATA\\.PRODUCTS.TXT.a1B2c3 beside PRODUCTS.TXT: No space left "
      "on device; the old file was kept";
  EXPECT_THROW(session.errors.check(FileStatus::Failure(error_number::kDiskFull, cause), 41),
               ProgramEnd);
  std::string expected;
  std::string expected_attributes;
  std::size_t at = 0;
  std::size_t attribute_at = 0;
  for (int row = 1; row <= 25; ++row) {
    std::size_t end = before.find('\n', at);
    std::size_t attribute_end = attributes_before.find('\n', attribute_at);
    std::string text = before.substr(at, end - at);
    std::string colours = attributes_before.substr(attribute_at, attribute_end - attribute_at);
    at = end + 1;
    attribute_at = attribute_end + 1;
    if (row == 20) {
      text = " 61            41";
    } else if (row == 21) {
      // This row ends at column 76; " left" would reach column 81, so the word moves down.
      text = "cannot write C:\\DOOR\\DATA\\.PRODUCTS.TXT.a1B2c3 beside PRODUCTS.TXT: No space";
    } else if (row == 22) {
      text = "left on device; the old file was kept";
    }
    if (row >= 20 && row <= 22) {
      colours.clear();
      for (int k = 0; k < 80; ++k) {
        // Two hex digits stand for each cell: background 1 and foreground 11 give 1b.
        colours += "1b";
      }
    }
    expected += text + "\n";
    expected_attributes += colours + "\n";
  }
  EXPECT_EQ(program.dump(), expected);
  EXPECT_EQ(program.attribute_dump(), expected_attributes);
  EXPECT_EQ(session.console.row(), 22) << "the cursor stays after the cause";
}

}  // namespace
}  // namespace tovmu
