// Menu choice 4 on a real terminal: the real tovmu in a pseudo-terminal under xterm-256color,
// from the main menu through the selection, the editor, the save and sort questions and the
// index build back to the menu, with the saved file's bytes checked on disk. Beside that, what
// the editor's screen work costs the terminal (a one-row scroll, a page, a typed character),
// the help window over the real editor, and the cursor's shape for the two typing modes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/configuration_fixture.h"
#include "harness/file_size_limit.h"
#include "harness/scratch_directory.h"
#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

constexpr const char* kPressAKey = "Press a key to begin";
constexpr const char* kMenuPrompt = "Select [1-5]? ";
constexpr const char* kFileName = "PRODUCTS.TXT";

// The editor's window: text rows 2-25 under the status line.
constexpr int kFirstTextRow = 2;
constexpr int kWindowRows = 24;
// The window's colours on a colour display, as curses colour numbers.
constexpr int kCursesBlue = 4;
constexpr int kCursesLightGrey = 7;

// Bytes on the wire, xterm-256color. A modern editor sends about 110 for a one-row scroll;
// redrawing the 24 rows cell by cell costs about 2,000.
constexpr std::size_t kMostBytesPerScroll = 200;
constexpr std::size_t kMostBytesPerPage = 2500;
// A terminal editor sends about 100 for a character typed in the middle of a line.
constexpr std::size_t kMostBytesPerTypedCharacter = 100;
constexpr std::size_t kMostBytesForTheExplode = 25 * 1024;

// The help window's frame (frame set 4) as the terminal shows it.
constexpr const char* kTopLeft = "\u2552";
constexpr const char* kTopRight = "\u2555";
constexpr const char* kBottomLeft = "\u2558";
constexpr const char* kBottomRight = "\u255B";

// A line as the save writes it: 79 characters and CR LF.
std::string SavedLine(std::string line) {
  line.resize(79, ' ');
  return line + "\r\n";
}

// Lines that differ from each other all along: a maker in the first field, an item in the
// second, 60 to 70 characters long.
std::vector<std::string> CatalogueLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    std::string line = "Maker " + std::to_string(1000 + i * 7);
    line.resize(20, ' ');
    line += "Item " + std::to_string(i) + " of kind " + std::to_string(i % 13) + " size ";
    while (line.size() < static_cast<std::size_t>(60 + i % 11)) {
      line += static_cast<char>('a' + (i + line.size()) % 26);
    }
    lines.push_back(line);
  }
  return lines;
}

std::size_t Occurrences(const std::string& haystack, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// The status line's field for a number: a blank, the digits, then blanks.
std::string Numbered(char letter, int number) {
  return std::string(1, letter) + " " + std::to_string(number) + " ";
}

class EditOperation : public ::testing::Test {
 protected:
  EditOperation() {
    scratch_.write("TOVREL.CFG", testing::ConfigurationText(testing::DatabasesNamed({"PRODUCTS"})));
  }

  void write_data(const std::vector<std::string>& lines) {
    lines_ = lines;
    scratch_.write(kFileName, testing::CrLfLines(lines));
  }

  // Starts the program and goes past "Press a key to begin" to the main menu.
  PtyTerminal& start() {
    terminal_ = std::make_unique<PtyTerminal>(
        std::vector<std::string>{TOVMU_BINARY, (scratch_.path() / "TOVREL.CFG").string()});
    PtyTerminal& terminal = *terminal_;
    EXPECT_TRUE(terminal.wait_for_text(12, 27, kPressAKey)) << terminal.row(12);
    terminal.send(" ");
    EXPECT_TRUE(terminal.wait_for_text(11, 10, kMenuPrompt)) << terminal.row(11);
    return terminal;
  }

  // From the main menu through the selection into the editor on the first database.
  void edit_from_menu() {
    PtyTerminal& terminal = *terminal_;
    terminal.settle();
    terminal.send("4\r");
    EXPECT_TRUE(terminal.wait_until([&] {
      for (int row = 4; row <= 23; ++row) {
        if (terminal.row(row).starts_with("Select a file # to edit ( ENTER ) = None?")) {
          return true;
        }
      }
      return false;
    })) << terminal.row(1);
    terminal.settle();
    terminal.send("1\r");
    EXPECT_TRUE(terminal.wait_for_text(1, 35, std::string("Editing: ") + kFileName))
        << terminal.row(1);
    EXPECT_TRUE(wait_for_cursor(1, 1));
    terminal.settle();
  }

  PtyTerminal& open_editor() {
    start();
    edit_from_menu();
    return *terminal_;
  }

  // Waits until the status line shows the cursor at this line and column (from 1).
  bool wait_for_cursor(int line, int column) {
    PtyTerminal& terminal = *terminal_;
    return terminal.wait_until([&] {
      return terminal.text(1, 1, static_cast<int>(Numbered('L', line).size())) ==
                 Numbered('L', line) &&
             terminal.text(1, 11, static_cast<int>(Numbered('C', column).size())) ==
                 Numbered('C', column);
    });
  }

  // Sends a key's bytes, waits for the status line to show the cursor where the key puts it
  // and for the output to stop for `quiet`, and gives the bytes the program sent meanwhile.
  std::size_t send_and_wait(const std::function<void()>& send, int line, int column,
                            milliseconds quiet) {
    PtyTerminal& terminal = *terminal_;
    terminal.settle(milliseconds(50));
    std::size_t before = terminal.bytes_received();
    send();
    EXPECT_TRUE(wait_for_cursor(line, column))
        << "status line " << terminal.row(1) << " after " << terminal.output_since(before);
    terminal.settle(quiet);
    return terminal.bytes_received() - before;
  }
  // A key whose cost is measured: the output must have stopped for a good while.
  std::size_t press(VTermKey key, int line, int column, VTermModifier modifiers = VTERM_MOD_NONE) {
    return send_and_wait([&] { terminal_->send_key(key, modifiers); }, line, column,
                         milliseconds(150));
  }
  std::size_t type(char character, int line, int column) {
    return send_and_wait([&] { terminal_->send(std::string(1, character)); }, line, column,
                         milliseconds(150));
  }
  // A key that only moves the cursor on, one at a time (a second arrow already waiting would
  // move two lines or columns).
  void move(VTermKey key, int line, int column, VTermModifier modifiers = VTERM_MOD_NONE) {
    send_and_wait([&] { terminal_->send_key(key, modifiers); }, line, column, milliseconds(20));
  }

  // Types a text at once (typed characters are never taken two at a time) and waits for the
  // cursor to stand after it.
  void type_text(const std::string& text, int line, int column_after) {
    terminal_->send(text);
    EXPECT_TRUE(wait_for_cursor(line, column_after)) << "status line " << terminal_->row(1);
    terminal_->settle(milliseconds(50));
  }

  // The window shows lines top .. top + 23 of `lines_` (empty past its end), and the cursor
  // stands on the row of `cursor_line`.
  void expect_window(int top, int cursor_line, int cursor_column) {
    PtyTerminal& terminal = *terminal_;
    for (int k = 0; k < kWindowRows; ++k) {
      std::size_t index = static_cast<std::size_t>(top + k - 1);
      // The window is the screen's 80 columns wide, whatever width the caller asked for.
      std::string expected = index < lines_.size() ? lines_[index].substr(0, 80) : "";
      EXPECT_EQ(terminal.row(kFirstTextRow + k), expected) << "screen row " << kFirstTextRow + k;
      // Light grey on blue across the window, past the line's end too (a row that came in
      // with a scroll is blanked in the window's colours).
      for (int column : {1, 40, 80}) {
        CellColours colours = terminal.colours(kFirstTextRow + k, column);
        EXPECT_EQ(colours.foreground, kCursesLightGrey)
            << "screen row " << kFirstTextRow + k << " column " << column;
        EXPECT_EQ(colours.background, kCursesBlue)
            << "screen row " << kFirstTextRow + k << " column " << column;
      }
    }
    EXPECT_EQ(terminal.cursor_row(), kFirstTextRow + cursor_line - top);
    EXPECT_EQ(terminal.cursor_column(), cursor_column);
  }

  // Every cell's character and colours, row by row.
  std::vector<std::string> screen_cells() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) {
      std::string cells;
      for (int column = 1; column <= 80; ++column) {
        CellColours colours = terminal_->colours(row, column);
        cells += terminal_->text(row, column, 1);
        cells += static_cast<char>(colours.foreground + 1);
        cells += static_cast<char>(colours.background + 1);
        cells += static_cast<char>((colours.bold ? 1 : 0) + (colours.blink ? 2 : 0) +
                                   (colours.reverse ? 4 : 0));
      }
      rows.push_back(cells);
    }
    return rows;
  }

  // Esc, and "n" to the save question: back at the main menu with nothing written. An edit
  // that changed the text first says that its recovery copy is removed, and takes a key.
  void leave_without_saving() {
    PtyTerminal& terminal = *terminal_;
    terminal.send_key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(terminal.wait_for_text(7, 1, "Save the changes ( ENTER ) = yes? "))
        << terminal.row(7);
    terminal.settle();
    terminal.send("n\r");
    ASSERT_TRUE(PassTheThrownAwayNote(terminal)) << terminal.row(11);
  }

  // 5 at the main menu: the program ends with the terminal as it was.
  void quit() {
    PtyTerminal& terminal = *terminal_;
    terminal.send("5\r");
    EXPECT_EQ(terminal.wait_exit(), 0);
    ExpectTerminalRestored(terminal);
  }

  testing::ScratchDirectory scratch_;
  std::unique_ptr<PtyTerminal> terminal_;
  std::vector<std::string> lines_;  // the data file's lines as they were written
};

struct SaveCase {
  const char* name;
  const char* sort_answer;  // what is typed at the sort question
  bool sorted;
};

const SaveCase kSaveCases[] = {
    {"sorted (Enter)", "\r", true},
    {"not sorted (n)", "n\r", false},
};

TEST_F(EditOperation, EditSaveSortAndReindexBackToTheMenu) {
  for (const SaveCase& c : kSaveCases) {
    SCOPED_TRACE(c.name);
    write_data({"Zenith              Monitor 17 inch", "Acme                Keyboard",
                "          Blank first field", "Midway              Mouse"});
    std::filesystem::remove(scratch_.path() / "PRODUCTS.dat");
    std::filesystem::remove(scratch_.path() / "PRODUCTS.idx");
    std::filesystem::remove(scratch_.path() / "PRODUCTS.inx");
    PtyTerminal& terminal = open_editor();
    EXPECT_EQ(terminal.text(1, 1, 1), "L");
    EXPECT_EQ(terminal.text(1, 11, 1), "C");
    EXPECT_EQ(terminal.text(1, 22, 3), "INS");
    EXPECT_EQ(terminal.text(1, 59, 8), "ESC=Exit");
    EXPECT_EQ(terminal.text(1, 69, 10), "Alt-H=Help");
    expect_window(1, 1, 1);

    // "New " before the first line, then a new line after the last one.
    type_text("New ", 1, 5);
    ASSERT_EQ(terminal.row(2), "New Zenith              Monitor 17 inch");
    for (int line = 2; line <= 5; ++line) {
      move(VTERM_KEY_DOWN, line, 5);
    }
    move(VTERM_KEY_HOME, 5, 1);
    const std::string added = "Baker               Printer";
    type_text(added, 5, static_cast<int>(added.size()) + 1);
    EXPECT_EQ(terminal.row(6), added);

    terminal.send_key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(terminal.wait_for_text(7, 1, "Save the changes ( ENTER ) = yes? "))
        << terminal.row(7);
    EXPECT_TRUE(terminal.wait_for_text(24, 32, "Edit a Database")) << terminal.row(24);
    // The editor gives the cursor back as an underline, though it ended in insert mode.
    EXPECT_TRUE(terminal.wait_until([&] {
      return terminal.cursor_shape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
    })) << terminal.cursor_shape();
    terminal.settle();
    terminal.send("\r");
    ASSERT_TRUE(terminal.wait_for_text(
        8, 1, "Sort this database keying on the leftmost field ( ENTER ) = yes? "))
        << terminal.row(8);
    terminal.settle();
    terminal.send(c.sort_answer);
    // The line with ten blanks first is left out, and the save says so before it writes.
    ASSERT_TRUE(terminal.wait_for_text(7, 1, "1 line began with ten blanks and was left out"))
        << terminal.row(7);
    EXPECT_TRUE(terminal.wait_until([&] { return terminal.row(8).empty(); }))
        << "the sort question's row is cleared: " << terminal.row(8);
    terminal.settle();
    terminal.send(" ");
    ASSERT_TRUE(terminal.wait_for_text(12, 31, "Indexing Completed!", std::chrono::seconds(20)))
        << terminal.row(12);

    // Lines whose first ten characters are blank are not written.
    std::vector<std::string> expected = {"New Zenith              Monitor 17 inch",
                                         "Acme                Keyboard",
                                         "Midway              Mouse", added};
    if (c.sorted) {
      std::sort(expected.begin(), expected.end());
    }
    std::string bytes;
    for (const std::string& line : expected) {
      bytes += SavedLine(line);
    }
    EXPECT_EQ(scratch_.read(kFileName), bytes);
    ASSERT_TRUE(scratch_.exists("PRODUCTS.dat"));
    EXPECT_EQ(std::filesystem::file_size(scratch_.path() / "PRODUCTS.dat"), 80u * expected.size());
    EXPECT_TRUE(scratch_.exists("PRODUCTS.idx"));
    EXPECT_TRUE(scratch_.exists("PRODUCTS.inx"));

    terminal.settle();
    terminal.send(" ");
    ASSERT_TRUE(terminal.wait_for_text(11, 10, kMenuPrompt)) << terminal.row(11);
    quit();
  }
}

// The disk fills while the save writes: the program says why and opens the editor again on the
// edited lines. Once there is room (here the file-size limit is lifted from outside, as space
// freed by another program would be), leaving the editor again saves them.
TEST_F(EditOperation, AFullDiskDuringTheSaveKeepsTheEditsForTheNextSave) {
  write_data(std::vector<std::string>(200, "Acme                Keyboard"));
  const std::string old = scratch_.read(kFileName);
  {
    testing::FileSizeLimit limit(8192);  // the program inherits it; 200 saved lines are 16,200
    start();
  }
  edit_from_menu();
  PtyTerminal& terminal = *terminal_;
  type_text("New ", 1, 5);
  terminal.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(terminal.wait_for_text(7, 1, "Save the changes ( ENTER ) = yes? "));
  terminal.settle();
  terminal.send("\r");
  ASSERT_TRUE(terminal.wait_for_text(8, 1, "Sort this database"));
  terminal.settle();
  terminal.send("n\r");
  ASSERT_TRUE(
      terminal.wait_for_text(7, 1, "The data file could not be saved, so it was left as it was:"))
      << terminal.row(7);
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.row(8).find("File too large") != std::string::npos;
  })) << terminal.row(8);
  EXPECT_EQ(scratch_.read(kFileName), old);

  rlimit room{};  // this process's own limit again, now that the scope above has gone
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &room), 0);
  ASSERT_EQ(::prlimit(terminal.pid(), RLIMIT_FSIZE, &room, nullptr), 0);
  terminal.settle();
  terminal.send(" ");
  ASSERT_TRUE(terminal.wait_for_text(1, 35, std::string("Editing: ") + kFileName))
      << terminal.row(1);
  EXPECT_TRUE(terminal.wait_for_text(2, 1, "New Acme                Keyboard"))
      << "the edit is still there: " << terminal.row(2);
  terminal.settle();
  terminal.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(terminal.wait_for_text(7, 1, "Save the changes ( ENTER ) = yes? "));
  terminal.settle();
  terminal.send("\r");
  ASSERT_TRUE(terminal.wait_for_text(8, 1, "Sort this database"));
  terminal.settle();
  terminal.send("n\r");
  ASSERT_TRUE(terminal.wait_for_text(12, 31, "Indexing Completed!", std::chrono::seconds(20)))
      << terminal.row(12);
  std::string expected = SavedLine("New Acme                Keyboard");
  for (int k = 1; k < 200; ++k) {
    expected += SavedLine("Acme                Keyboard");
  }
  EXPECT_EQ(scratch_.read(kFileName), expected);
  terminal.settle();
  terminal.send(" ");
  ASSERT_TRUE(terminal.wait_for_text(11, 10, kMenuPrompt)) << terminal.row(11);
  quit();
}

TEST_F(EditOperation, ScrollPageAndTypingCostFewBytesAndShowTheRightLines) {
  // The line typed into at the end is as long as a saved line can be, 79 characters.
  std::vector<std::string> data = CatalogueLines(200);
  constexpr int kTypingLine = 76;
  std::string& longest = data[kTypingLine - 1];
  while (longest.size() < 79) {
    longest += static_cast<char>('A' + longest.size() % 26);
  }
  write_data(data);
  open_editor();

  // To the window's bottom row, one key at a time (a second Down waiting would move two).
  for (int line = 2; line <= kWindowRows; ++line) {
    move(VTERM_KEY_DOWN, line, 1);
  }
  expect_window(1, kWindowRows, 1);

  std::size_t most_per_scroll = 0;
  for (int line = kWindowRows + 1; line <= kWindowRows + 6; ++line) {
    std::size_t sent = press(VTERM_KEY_DOWN, line, 1);
    EXPECT_LE(sent, kMostBytesPerScroll)
        << "line " << line << ": " << terminal_->output_since(terminal_->bytes_received() - sent);
    most_per_scroll = std::max(most_per_scroll, sent);
  }
  expect_window(7, kWindowRows + 6, 1);
  RecordProperty("most_bytes_per_scroll", static_cast<int>(most_per_scroll));
  std::printf("most bytes for a one-row scroll: %zu\n", most_per_scroll);

  std::size_t most_per_page = 0;
  int top = 7;
  int cursor = kWindowRows + 6;
  for (int page = 0; page < 3; ++page) {
    top += kWindowRows;
    cursor += kWindowRows;
    std::size_t sent = press(VTERM_KEY_PAGEDOWN, cursor, 1);
    EXPECT_LE(sent, kMostBytesPerPage) << "page " << page + 1;
    most_per_page = std::max(most_per_page, sent);
    expect_window(top, cursor, 1);
  }
  RecordProperty("most_bytes_per_page", static_cast<int>(most_per_page));
  std::printf("most bytes for PgDn: %zu\n", most_per_page);

  // Back up from the window's top row: the window scrolls the other way, a row at a time.
  move(VTERM_KEY_HOME, top, 1, VTERM_MOD_CTRL);
  for (int k = 1; k <= 3; ++k) {
    std::size_t sent = press(VTERM_KEY_UP, top - 1, 1);
    EXPECT_LE(sent, kMostBytesPerScroll) << "Up to line " << top - 1;
    most_per_scroll = std::max(most_per_scroll, sent);
    --top;
  }
  cursor = top;
  ASSERT_EQ(cursor, kTypingLine);
  expect_window(top, cursor, 1);
  RecordProperty("most_bytes_per_scroll_either_way", static_cast<int>(most_per_scroll));
  std::printf("most bytes for a one-row scroll, up or down: %zu\n", most_per_scroll);

  // To column 40 of the cursor's line, its middle, then characters typed there one by one:
  // each moves the rest of the line a cell to the right.
  for (int column = 2; column <= 40; ++column) {
    move(VTERM_KEY_RIGHT, cursor, column);
  }
  std::size_t most_per_character = 0;
  for (int k = 0; k < 4; ++k) {
    std::size_t sent = type(static_cast<char>('K' + k), cursor, 41 + k);
    EXPECT_LE(sent, kMostBytesPerTypedCharacter) << "character " << k + 1;
    most_per_character = std::max(most_per_character, sent);
    lines_[static_cast<std::size_t>(cursor - 1)].insert(static_cast<std::size_t>(k) + 39, 1,
                                                        static_cast<char>('K' + k));
  }
  expect_window(top, cursor, 44);
  RecordProperty("most_bytes_per_typed_character", static_cast<int>(most_per_character));
  std::printf("most bytes for a typed character: %zu\n", most_per_character);

  leave_without_saving();
  EXPECT_EQ(scratch_.read(kFileName), testing::CrLfLines(data));
  quit();
}

TEST_F(EditOperation, AltHShowsTheHelpWindowAndEscGivesTheEditorBack) {
  write_data(CatalogueLines(40));
  PtyTerminal& terminal = open_editor();
  move(VTERM_KEY_DOWN, 2, 1);
  move(VTERM_KEY_DOWN, 3, 1);
  // End on a line that ends in a letter leaves one blank after it.
  const int end_column = static_cast<int>(lines_[2].size()) + 2;
  press(VTERM_KEY_END, 3, end_column);
  const std::vector<std::string> editor = screen_cells();
  const int cursor_row = terminal.cursor_row();
  const int cursor_column = terminal.cursor_column();

  const std::size_t before = terminal.bytes_received();
  terminal.send_char(U'h', VTERM_MOD_ALT);
  ASSERT_TRUE(terminal.wait_for_text(22, 27, "Press Escape to Exit Help")) << terminal.row(22);
  terminal.settle();
  const std::size_t explode = terminal.bytes_received() - before;
  EXPECT_LE(explode, kMostBytesForTheExplode);
  // Each step of the explode reached the terminal as a picture of its own: the top-left
  // corner, which moves at every step, was drawn sixteen times.
  EXPECT_EQ(Occurrences(terminal.output().substr(before), kTopLeft), 16u);
  RecordProperty("explode_bytes", static_cast<int>(explode));
  std::printf("bytes for the help window's explode: %zu\n", explode);
  EXPECT_EQ(terminal.text(3, 9, 1), kTopLeft);
  EXPECT_EQ(terminal.text(3, 71, 1), kTopRight);
  EXPECT_EQ(terminal.text(23, 9, 1), kBottomLeft);
  EXPECT_EQ(terminal.text(23, 71, 1), kBottomRight);
  EXPECT_NE(terminal.row(3).find("TOVMU Help Screen"), std::string::npos) << terminal.row(3);
  EXPECT_EQ(terminal.text(5, 10, 54), "Home/End            - Move Cursor to start/end of line");
  EXPECT_EQ(terminal.row(1), "");  // the editor's screen is gone while the window is up
  EXPECT_EQ(terminal.row(25), "");

  terminal.send("x");  // thrown away
  terminal.settle();
  EXPECT_EQ(terminal.text(22, 27, 25), "Press Escape to Exit Help");

  terminal.send_key(VTERM_KEY_ESCAPE);
  EXPECT_TRUE(terminal.wait_until([&] {
    return screen_cells() == editor && terminal.cursor_visible() &&
           terminal.cursor_row() == cursor_row && terminal.cursor_column() == cursor_column;
  })) << "row 1: "
      << terminal.row(1) << "\nrow 5: " << terminal.row(5) << "\ncursor at "
      << terminal.cursor_row() << "," << terminal.cursor_column();

  // The editor goes on where it was, and the "x" typed in the help window is not in the line.
  type('Q', 3, end_column + 1);
  EXPECT_EQ(terminal.row(4), lines_[2] + " Q");
  leave_without_saving();
  quit();
}

TEST_F(EditOperation, InsertModeShowsABlockCursorAndOvertypeAnUnderline) {
  write_data(CatalogueLines(5));
  PtyTerminal& terminal = open_editor();
  // The menu left an underline; the editor starts in insert mode.
  EXPECT_EQ(terminal.text(1, 22, 3), "INS");
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.cursor_shape() == VTERM_PROP_CURSORSHAPE_BLOCK;
  })) << terminal.cursor_shape();

  struct ModeCase {
    const char* status;
    int shape;
    char typed;
  };
  const ModeCase kModes[] = {
      {"   ", VTERM_PROP_CURSORSHAPE_UNDERLINE, 'O'},
      {"INS", VTERM_PROP_CURSORSHAPE_BLOCK, 'I'},
      {"   ", VTERM_PROP_CURSORSHAPE_UNDERLINE, 'o'},
  };
  std::string line = lines_[0];
  int column = 1;
  for (const ModeCase& mode : kModes) {
    SCOPED_TRACE(mode.status);
    terminal.send_key(VTERM_KEY_INS);
    ASSERT_TRUE(terminal.wait_for_text(1, 22, mode.status)) << terminal.row(1);
    EXPECT_TRUE(terminal.wait_until([&] { return terminal.cursor_shape() == mode.shape; }))
        << terminal.cursor_shape();
    type(mode.typed, 1, ++column);
    if (mode.shape == VTERM_PROP_CURSORSHAPE_UNDERLINE) {
      line[static_cast<std::size_t>(column - 2)] = mode.typed;
    } else {
      line.insert(static_cast<std::size_t>(column - 2), 1, mode.typed);
    }
    EXPECT_EQ(terminal.row(kFirstTextRow), line);
  }
  leave_without_saving();

  // The typing mode carries over to the next edit: it starts in overtype mode.
  edit_from_menu();
  EXPECT_EQ(terminal.text(1, 22, 3), "   ");
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.cursor_shape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
  })) << terminal.cursor_shape();
  line = lines_[0];
  line[0] = 'W';
  type('W', 1, 2);
  EXPECT_EQ(terminal.row(kFirstTextRow), line);
  leave_without_saving();
  quit();
}

}  // namespace
}  // namespace tovmu::e2e
