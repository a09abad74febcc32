// The visible form of text from outside in reports: each control code and its form, the bytes
// that stay as they are, and the report line that uses it.
#include "platform/visible_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/program_end.h"

namespace tovmu {
namespace {

TEST(VisibleTextTest, ControlCodesAreShownAndEverythingElseStays) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case kCases[] = {
      {"HARDWARE", "HARDWARE"},
      {"A\x1b[2JB", "A^[[2JB"},
      {"bell\x07", "bell^G"},
      {"c\rr", "c^Mr"},
      {"d\x7f", "d^?"},
      {"line\nfeed\ttab", "line^Jfeed^Itab"},
      {std::string("\0\x1f", 2), "^@^_"},
      {"^[ as typed", "^[ as typed"},
      {"\x9b"
       "2J",
       "M-^[2J"},
      {"\x80\x9f", "M-^@M-^_"},
      {"\xc2\x9b", "\xc2M-^["},  // a C1 control in UTF-8: its second byte
      {"caf\xc3\xa9 \xa0\xff", "caf\xc3\xa9 \xa0\xff"},
      {"", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(VisibleText(c.text), c.shown) << c.shown;
  }
  std::string appended = "kept\x1b";
  AppendVisible("\x1b", appended);
  EXPECT_EQ(appended, "kept\x1b^[") << "what stood before is left alone";
}

TEST(VisibleTextTest, AReportLineShowsTheControlCodesOfItsText) {
  EXPECT_EQ(ReportLine("cannot read t\x1b]0;owned\x07.cfg"),
            "tovmu: cannot read t^[]0;owned^G.cfg");
}

}  // namespace
}  // namespace tovmu
