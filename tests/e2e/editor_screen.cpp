// A test-only program: the terminal display under an editor's kind of screen, so that a test in
// a pty can measure what scrolling, paging and typing cost the terminal and check that the
// terminal ends up showing exactly the screen memory. Row 1 is a status row (black on cyan)
// with the line and column numbers; rows 2-25 are a window on a generated text, light grey on
// blue, with some lines in yellow and a marked block in white on red, so that rows differ in
// colour. The operations work on screen memory the way a full-screen editor does:
//   Down   moves the cursor down; from row 25 the window scrolls: rows 3-25 move up a row (a
//          move of cells) and the next line is drawn on row 25
//   Up     moves the cursor up; from row 2 the window scrolls back: rows 2-24 move down a row
//          and the line before is drawn on row 2
//   Right  moves the cursor right
//   Home   moves the cursor to column 1
//   Ctrl-Y deletes the cursor's line: the rows below it move up and the next line comes in
//          on row 25
//   PgDn   replaces all 24 rows with the next page
//   a printable character is typed at the cursor: the rest of the row shifts right a cell
//   F2     opens a window in the middle of the screen over 16 animation frames
//   F3     puts a cell in at column 5 of row 10, the rest of that row moving right, while the
//          cursor stays where it is
//   F6     jumps 9 lines down: rows 11-25 move up to rows 2-16, the next 9 lines come in below
//   F7     jumps 9 lines back: rows 2-16 move down to rows 11-25, 9 lines come in above
//   F8     rows 7-15 move up to rows 5-13 and two new lines fill rows 14-15, the rows below
//          staying where they are (a block inside the screen, as a window over part of it)
//   F9     rows 5-13 move down to rows 7-15 and two new lines fill rows 5-6, likewise
//   F1     ends the program, status 0
// After every change the screen memory (cells and cursor) is written to the file named by the
// only argument, before it is presented, so that a test which sees the change on the terminal
// can read what the terminal should show.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/program_end.h"
#include "platform/terminal_display.h"

namespace {

using tovmu::Cell;
using tovmu::TextScreen;

constexpr int kFirstTextRow = 2;
constexpr int kTextRows = TextScreen::kRows - 1;
constexpr std::uint8_t kStatusColour = tovmu::MakeAttribute(0, 3);    // black on cyan
constexpr std::uint8_t kTextColour = tovmu::MakeAttribute(7, 1);      // light grey on blue
constexpr std::uint8_t kCommentColour = tovmu::MakeAttribute(14, 1);  // yellow on blue
constexpr std::uint8_t kBlockColour = tovmu::MakeAttribute(15, 4);    // white on red
constexpr std::uint8_t kWindowColour = tovmu::MakeAttribute(15, 3);   // white on cyan
constexpr int kAnimationFrames = 16;
const tovmu::Key kF2 = tovmu::Key::Extended(tovmu::scan::FunctionKey(2));

// Line `number` (from 1) of the text: words up to a length of 50 to 78, now and then an empty
// line, a line of code page 437 box drawing, or a German word with its ß.
std::string TextLine(int number) {
  // "Stra\341e" is Straße, the ß in octal: a hexadecimal escape would swallow the "e".
  static const char* const kWords[] = {"the",       "operator", "index",    "door",   "Stra\341e",
                                       "record",    "line",     "moves",    "window", "screen",
                                       "catalogue", "of",       "bulletin", "board",  "text"};
  constexpr unsigned kWordCount = sizeof kWords / sizeof kWords[0];
  if (number % 11 == 0) {
    return {};
  }
  if (number % 13 == 0) {
    std::string box(12 + number % 25, '\xC4');  // ─ between ┌ and ┐
    box.front() = '\xDA';
    box.back() = '\xBF';
    return box;
  }
  std::string line = std::to_string(number) + ":";
  unsigned seed = static_cast<unsigned>(number) * 2654435761u;
  std::size_t length = 50 + (seed >> 8) % 29;
  while (line.size() < length) {
    seed = seed * 1103515245u + 12345u;
    line += ' ';
    line += kWords[(seed >> 16) % kWordCount];
  }
  line.resize(length);
  return line;
}

class EditorScreen {
 public:
  EditorScreen() {
    screen_.cursor() = {kFirstTextRow, 1, true, 6, 7};
    for (int row = kFirstTextRow; row <= TextScreen::kRows; ++row) {
      draw_row(row);
    }
    draw_status();
  }

  TextScreen& screen() { return screen_; }

  void down() {
    if (screen_.cursor().row < TextScreen::kRows) {
      ++screen_.cursor().row;
    } else {
      Cell* cells = screen_.cells();
      std::memmove(cells + TextScreen::IndexOf(kFirstTextRow, 1),
                   cells + TextScreen::IndexOf(kFirstTextRow + 1, 1),
                   sizeof(Cell) * TextScreen::kColumns * (kTextRows - 1));
      ++top_;
      draw_row(TextScreen::kRows);
    }
    draw_status();
  }

  void up() {
    if (screen_.cursor().row > kFirstTextRow) {
      --screen_.cursor().row;
    } else if (top_ > 1) {
      Cell* cells = screen_.cells();
      std::memmove(cells + TextScreen::IndexOf(kFirstTextRow + 1, 1),
                   cells + TextScreen::IndexOf(kFirstTextRow, 1),
                   sizeof(Cell) * TextScreen::kColumns * (kTextRows - 1));
      --top_;
      draw_row(kFirstTextRow);
    }
    draw_status();
  }

  // The window `lines` lines further down (negative: back up), the rows that stay moved.
  void jump(int lines) {
    Cell* cells = screen_.cells();
    const int kept = kTextRows - std::abs(lines);
    const int from = lines > 0 ? kFirstTextRow + lines : kFirstTextRow;
    const int to = lines > 0 ? kFirstTextRow : kFirstTextRow - lines;
    std::memmove(cells + TextScreen::IndexOf(to, 1), cells + TextScreen::IndexOf(from, 1),
                 sizeof(Cell) * TextScreen::kColumns * kept);
    top_ += lines;
    const int first_new = lines > 0 ? kFirstTextRow + kept : kFirstTextRow;
    for (int row = first_new; row < first_new + std::abs(lines); ++row) {
      draw_row(row);
    }
    draw_status();
  }

  // Rows 5-15 as a block of their own: two rows up (or down), two new lines coming in.
  void move_block(bool up) {
    constexpr int kTop = 5;
    constexpr int kBottom = 15;
    constexpr int kBy = 2;
    Cell* cells = screen_.cells();
    const int from = up ? kTop + kBy : kTop;
    const int to = up ? kTop : kTop + kBy;
    std::memmove(cells + TextScreen::IndexOf(to, 1), cells + TextScreen::IndexOf(from, 1),
                 sizeof(Cell) * TextScreen::kColumns * (kBottom - kTop + 1 - kBy));
    const int first_new = up ? kBottom - kBy + 1 : kTop;
    for (int row = first_new; row < first_new + kBy; ++row) {
      ++block_lines_;
      std::string line = TextLine(1000 + block_lines_);
      line.resize(TextScreen::kColumns, ' ');
      put(row, 1, line, block_lines_ % 2 == 0 ? kCommentColour : kBlockColour);
    }
    draw_status();
  }

  // The text is generated, not kept: after a deletion the window goes on with later lines.
  void delete_line() {
    int row = screen_.cursor().row;
    Cell* cells = screen_.cells();
    std::memmove(cells + TextScreen::IndexOf(row, 1), cells + TextScreen::IndexOf(row + 1, 1),
                 sizeof(Cell) * TextScreen::kColumns * (TextScreen::kRows - row));
    ++deleted_;
    draw_row(TextScreen::kRows);
    draw_status();
  }

  void right() {
    if (screen_.cursor().column < TextScreen::kColumns) {
      ++screen_.cursor().column;
    }
    draw_status();
  }

  void home() {
    screen_.cursor().column = 1;
    draw_status();
  }

  void page_down() {
    top_ += kTextRows;
    for (int row = kFirstTextRow; row <= TextScreen::kRows; ++row) {
      draw_row(row);
    }
    draw_status();
  }

  void type(std::uint8_t character) {
    const tovmu::CursorState& cursor = screen_.cursor();
    Cell* at = screen_.cells() + TextScreen::IndexOf(cursor.row, cursor.column);
    std::memmove(at + 1, at, sizeof(Cell) * (TextScreen::kColumns - cursor.column));
    *at = tovmu::MakeCell(character, tovmu::CellAttribute(*at));
    right();
  }

  void insert_elsewhere() {
    constexpr int kRow = 10;
    constexpr int kColumn = 5;
    Cell* at = screen_.cells() + TextScreen::IndexOf(kRow, kColumn);
    std::memmove(at + 1, at, sizeof(Cell) * (TextScreen::kColumns - kColumn));
    *at = tovmu::MakeCell('\xAF', kBlockColour);  // »
    draw_status();
  }

  // A window of 16 x 8 cells grows from the middle of the screen to 48 x 16, one frame a step.
  template <typename PresentFrame>
  void open_window(PresentFrame present_frame) {
    for (int frame = 1; frame <= kAnimationFrames; ++frame) {
      int width = 16 + 2 * frame;
      int height = 8 + frame / 2;
      int top = 13 - height / 2;
      int left = 41 - width / 2;
      for (int row = top; row < top + height; ++row) {
        for (int column = left; column < left + width; ++column) {
          bool edge =
              row == top || row == top + height - 1 || column == left || column == left + width - 1;
          screen_.set(row, column, tovmu::MakeCell(edge ? '\xB1' : ' ', kWindowColour));
        }
      }
      frame_ = frame;
      draw_status();
      present_frame();
    }
  }

 private:
  void put(int row, int column, const std::string& text, std::uint8_t colour) {
    for (char c : text) {
      if (column > TextScreen::kColumns) {
        return;
      }
      screen_.set(row, column++, tovmu::MakeCell(static_cast<std::uint8_t>(c), colour));
    }
  }

  void draw_row(int row) {
    int number = top_ + row - kFirstTextRow + deleted_;
    std::string line = TextLine(number);
    line.resize(TextScreen::kColumns, ' ');
    put(row, 1, line, number % 7 == 0 ? kCommentColour : kTextColour);
    if (number % 5 == 0) {
      put(row, 10, line.substr(9, 20), kBlockColour);
    }
  }

  void draw_status() {
    char status[TextScreen::kColumns + 1];
    int line = top_ + screen_.cursor().row - kFirstTextRow;
    std::snprintf(status, sizeof status, " EDITOR.TXT   Line %-6d Col %-3d Frame %-2d  Insert",
                  line, screen_.cursor().column, frame_);
    std::string text = status;
    text.resize(TextScreen::kColumns, ' ');
    put(1, 1, text, kStatusColour);
  }

  TextScreen screen_;
  int top_ = 1;  // the text's line on row 2
  int frame_ = 0;
  int deleted_ = 0;      // lines deleted: the window's text continues that far on
  int block_lines_ = 0;  // lines that came into the block of move_block
};

// The cells row after row, then the cursor's row, column and visibility; written to a new file
// and renamed over the old one, so that a reader never sees half of it.
void Dump(const TextScreen& screen, const std::string& path) {
  std::string temporary = path + ".new";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    throw std::runtime_error("cannot write " + temporary);
  }
  std::fwrite(screen.cells(), sizeof(Cell), TextScreen::kCells, file);
  int cursor[3] = {screen.cursor().row, screen.cursor().column, screen.cursor().visible ? 1 : 0};
  std::fwrite(cursor, sizeof cursor, 1, file);
  std::fclose(file);
  std::rename(temporary.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: editor_screen DUMP-FILE\n");
    return 2;
  }
  std::string dump_path = argv[1];
  try {
    tovmu::TerminalDisplay display;
    tovmu::Keyboard keyboard;
    EditorScreen editor;
    auto present_each_frame = [&] {
      Dump(editor.screen(), dump_path);
      display.present_frame(editor.screen());
    };
    for (;;) {
      Dump(editor.screen(), dump_path);
      display.present(editor.screen());
      display.read_input(keyboard, std::chrono::milliseconds(-1));
      while (std::optional<tovmu::Key> key = keyboard.take()) {
        if (*key == tovmu::keys::kF1) {
          display.finish(editor.screen(), false);
          return 0;
        }
        if (*key == tovmu::keys::kDown) {
          editor.down();
        } else if (*key == tovmu::keys::kUp) {
          editor.up();
        } else if (*key == tovmu::keys::kCtrlY) {
          editor.delete_line();
        } else if (*key == tovmu::keys::kRight) {
          editor.right();
        } else if (*key == tovmu::keys::kHome) {
          editor.home();
        } else if (*key == tovmu::keys::kPgDn) {
          editor.page_down();
        } else if (*key == tovmu::keys::kF3) {
          editor.insert_elsewhere();
        } else if (*key == tovmu::Key::Extended(tovmu::scan::FunctionKey(6))) {
          editor.jump(9);
        } else if (*key == tovmu::Key::Extended(tovmu::scan::FunctionKey(7))) {
          editor.jump(-9);
        } else if (*key == tovmu::Key::Extended(tovmu::scan::FunctionKey(8))) {
          editor.move_block(true);
        } else if (*key == tovmu::Key::Extended(tovmu::scan::FunctionKey(9))) {
          editor.move_block(false);
        } else if (*key == kF2) {
          editor.open_window(present_each_frame);
        } else if (!key->extended() && key->code >= 32) {
          editor.type(key->code);
        }
      }
    }
  } catch (const tovmu::ProgramEnd& end) {
    std::fprintf(stderr, "%s\n", end.report().c_str());
    return end.status();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "editor_screen: %s\n", failure.what());
    return 1;
  }
}
