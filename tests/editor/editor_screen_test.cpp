// What the editor shows: the status line and the window as golden 80 x 25 screens, characters
// and colours, and the long file name that the first redraw covers.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "harness/golden_screen.h"

namespace tovmu {
namespace {

using testing::Colours;
using testing::EditorFixture;
using testing::Rows;
using namespace keys;

// The screen is filled with a pattern before the start, so a cell the editor fails to draw shows
// up in the dumps.
TEST(EditorScreenTest, GoldenStartInInsertMode) {
  EditorFixture f({"ACME TOOLS          Widget    MODEL-00042", "", "  BAYSIDE AUDIO",
                   "CORTEX              Cable"});
  f.machine.fill_pattern();
  f.start();
  EXPECT_EQ(f.machine.dump(),
            "L 1       C 1        INS          Editing: STOCK.TXT      ESC=Exit  Alt-H=Help\n"
            "ACME TOOLS          Widget    MODEL-00042\n"
            "\n"
            "  BAYSIDE AUDIO\n"
            "CORTEX              Cable\n" +
                Rows("", 20));
  EXPECT_EQ(f.machine.attribute_dump(), Colours(0x74, 1) + Colours(0x70, 5) + Colours(0x74, 5) +
                                            Colours(0x70, 7) + Colours(0x74, 62) + "\n" +
                                            Rows(Colours(0x17, 80), 24));
  const CursorState& cursor = f.machine.screen().cursor();
  EXPECT_EQ(cursor.row, 2);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.start_line, 6);
  EXPECT_EQ(cursor.stop_line, 12);
}

TEST(EditorScreenTest, GoldenMonochromeOvertypeAfterEditing) {
  EditorFixture f({"first line", "second line", "third"}, 120, /*colour=*/false);
  f.params.insertState = 1;
  f.file_name = "C:\\DATA\\CATALOGUES\\WINTER\\PRODUCTS.TXT";
  f.start();
  // End goes to column 7, leaving one blank after "third", so "ly" makes "third ly" and the cursor
  // ends at column 9.
  f.keys({keys::kDown, keys::kDown, keys::kEnd});
  f.type("ly");
  for (int k = 0; k < 9; ++k) {
    f.keys({keys::kDown});
  }
  // The 38-character name starts in column 44, and the key hints are drawn over it, leaving "ER"
  // and "TX" between and after them. Its last letter would fall in column 81, the first cell of
  // row 2, where the text has covered it.
  EXPECT_EQ(f.machine.dump(),
            "L 12      C 9                     Editing: C:\\DATA\\CATALOGESC=ExitERAlt-H=HelpTX\n"
            "first line\n"
            "second line\n"
            "third ly\n" +
                Rows("", 21));
  EXPECT_EQ(f.machine.attribute_dump(), Colours(0x74, 1) + Colours(0x70, 6) + Colours(0x74, 4) +
                                            Colours(0x70, 7) + Colours(0x74, 62) + "\n" +
                                            Rows(Colours(0x07, 80), 24));
  const CursorState& cursor = f.machine.screen().cursor();
  EXPECT_EQ(cursor.row, 13);
  EXPECT_EQ(cursor.column, 9);
  EXPECT_EQ(cursor.start_line, 11);
  EXPECT_EQ(cursor.stop_line, 12);
}

// Going from 1234 to 1 works because the three blanks after the digit reach column 6, where the 4
// stood.
TEST(EditorScreenTest, NumbersWipeTheDigitsOfLongerOnes) {
  EditorFixture f({std::string(200, 'x')}, 2000);
  f.start();
  f.put_cursor(1234, 1);
  f.keys({keys::kRight});
  EXPECT_EQ(f.machine.text(1, 1, 21), "L 1234    C 2        ");
  f.put_cursor(1, 150);
  f.keys({keys::kRight});
  EXPECT_EQ(f.machine.text(1, 1, 21), "L 1       C 151      ");
}

// 12345 ends in column 7, one cell beyond what " 1" and three blanks cover, so the field needs
// wiping of its own.
TEST(EditorScreenTest, NoDigitOfAFiveDigitNumberStays) {
  // Ctrl-PgDn on a 12,345-line file, then Ctrl-PgUp: the line number field holds " 1" and
  // blanks, whatever the blanks after the numbers alone could wipe.
  std::vector<std::string> text(12345, "product");
  text.back() = std::string(120, 'x');
  EditorFixture f(text, 12445);
  f.start();
  f.keys({kCtrlPgDn});
  EXPECT_EQ(f.machine.text(1, 1, 25), "L 12345   C 121      INS ");
  f.keys({kCtrlPgUp});
  EXPECT_EQ(f.machine.text(1, 1, 25), "L 1       C 1        INS ");
  // A five-digit column keeps to its own field: the typing mode beside it stays.
  std::string joined;
  // This makes one line of 150 * 80 = 12000 characters. It ends in a blank, so End stops right
  // after it, at 12001.
  for (int k = 0; k < 150; ++k) {
    joined += std::string(79, 'y') + " ";
  }
  EditorFixture g({joined});
  g.start();
  g.keys({keys::kEnd});
  EXPECT_EQ(g.cursor_col(), 12001);
  EXPECT_EQ(g.machine.text(1, 1, 25), "L 1       C 12001    INS ");
  g.keys({keys::kHome});
  EXPECT_EQ(g.machine.text(1, 1, 25), "L 1       C 1        INS ");
}

TEST(EditorScreenTest, AnEmptyFileShowsAnEmptyWindow) {
  EditorFixture f({}, 100);
  f.machine.fill_pattern();
  f.start();
  EXPECT_EQ(f.params.linesInUse, 0);
  EXPECT_EQ(f.cursor_line(), 1);
  EXPECT_EQ(f.cursor_col(), 1);
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(f.machine.row(row), std::string(80, ' ')) << row;
  }
}

}  // namespace
}  // namespace tovmu
