#include "shell/error_handler.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(program.text(20, 15, 4), " 34 ") << "location from the next print zone";
  EXPECT_EQ(session.console.row(), 21);
}

}  // namespace
}  // namespace tovmu
