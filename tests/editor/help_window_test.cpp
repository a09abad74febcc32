#include "editor/help_window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harness/headless_display.h"
#include "platform/machine.h"
#include "support/direct_video.h"

namespace tovmu {
namespace {

// The headless display, keeping a copy of the screen each time the program waits for a key
// (the machine presents before it blocks), so a test sees what the operator saw at each key.
class WatchedDisplay final : public Display {
 public:
  void present(const TextScreen& screen) override {
    shown.push_back(screen);
    keys_.present(screen);
  }
  void present_frame(const TextScreen& screen) override {
    ++frames;
    keys_.present(screen);
  }
  void read_input(Keyboard& keyboard, std::chrono::milliseconds timeout) override {
    keys_.read_input(keyboard, timeout);
  }
  void idle_step(const TextScreen& screen, Keyboard& keyboard) override {
    keys_.idle_step(screen, keyboard);
  }
  void beep() override { keys_.beep(); }
  bool has_colour() const override { return true; }

  HeadlessDisplay& keys() { return keys_; }

  std::vector<TextScreen> shown;
  int frames = 0;

 private:
  HeadlessDisplay keys_;
};

// What the editor leaves on the screen before Alt-H: every cell different, a cursor with the
// block shape of overtype mode, and the console's cursor somewhere else.
struct Editor {
  Editor() {
    for (int k = 0; k < TextScreen::kCells; ++k) {
      screen().cells()[k] =
          MakeCell(static_cast<std::uint8_t>(33 + k % 90), static_cast<std::uint8_t>(k * 7 / 3));
    }
    console.locate(20, 5);
    CursorState& cursor = screen().cursor();
    cursor.row = 9;
    cursor.column = 33;
    cursor.visible = true;
    cursor.start_line = 0;
    cursor.stop_line = 7;
    before = screen();
  }

  TextScreen& screen() { return machine.screen(); }
  void press(std::initializer_list<Key> keys) {
    for (Key key : keys) {
      display.keys().press(key);
    }
  }

  static std::string Text(const TextScreen& screen, int row, int column, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c) {
      out += static_cast<char>(CellCharacter(screen.at(row, c)));
    }
    return out;
  }

  WatchedDisplay display;
  ManualClock clock;
  Machine machine{display, clock};
  DirectVideo video{machine};
  Console console{machine};
  TextScreen before;
};

// A row of attributes from runs of (count, attribute).
std::string Runs(std::initializer_list<std::pair<int, int>> runs) {
  std::string out;
  for (auto [count, attribute] : runs) {
    out.append(static_cast<std::size_t>(count), static_cast<char>(attribute));
  }
  return out;
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(HelpWindowTest, TheWindowAtFullSizeCharactersAndColours) {
  Editor e;
  e.press({keys::kEsc});
  ShowHelpWindow(e.video, e.console);
  ASSERT_EQ(e.display.shown.size(), 1u);  // one key wait: the Esc
  const TextScreen& shown = e.display.shown[0];

  const std::string blank(80, ' ');
  const std::string inner(61, ' ');
  const char kSide = '\xB3';
  std::vector<std::string> text(25, blank);
  text[2] = std::string(8, ' ') + "\xD5\xCD" + "TOVMU Help Screen" + std::string(43, '\xCD') +
            "\xB8" + std::string(9, ' ');
  const char* kLines[] = {
      "Home/End            - Move Cursor to start/end of line",
      "Ctrl-Home/End       - Move Cursor to top/bottom of screen",
      "PgUp/PgDn           - Display previous/next page",
      "Ctrl-PgUp/PgDn      - Display first/last page",
      "Ctrl-Left/Right     - Move word left/right",
      "Ctrl-Y              - Delete current line of text",
      "Ctrl-N              - Insert a line above cursor",
      "Escape              - Exit the editing function",
      "Ctrl-F/F3/Shift-F3  - Find a text, again forward/backward",
      "Alt-R               - Replace a text, asking at each match",
      "Ctrl-G/Ctrl-D       - Go to a line number/duplicate line",
      "Ctrl-Z/Ctrl-R       - Undo/redo the last change",
      "Ctrl-K/Ctrl-U       - Copy line/put back lines cut or copied",
      "F4                  - Next line the save would change",
      "F2                  - Ruler of the fields on/off",
      "Alt-Right/Left      - Move to the next/previous field",
      "Ctrl-T              - Lock typing to the field on/off",
  };
  for (int row = 4; row <= 22; ++row) {
    std::string content = inner;
    if (row >= 5 && row <= 21) {
      content = Padded(kLines[row - 5], 61);
    } else if (row == 22) {
      content = Padded(std::string(17, ' ') + "Press Escape to Exit Help", 61);
    }
    text[row - 1] = std::string(8, ' ') + kSide + content + kSide + std::string(9, ' ');
  }
  text[22] = std::string(8, ' ') + "\xD4" + std::string(61, '\xCD') + "\xBE" + std::string(9, ' ');

  std::vector<std::string> colours(25, Runs({{80, 0x07}}));
  colours[2] = Runs({{8, 0x07}, {2, 0x4F}, {17, 0x74}, {44, 0x4F}, {9, 0x07}});
  for (int row = 4; row <= 22; ++row) {
    colours[row - 1] = Runs({{8, 0x07}, {1, 0x4F}, {61, 0x3E}, {1, 0x4F}, {9, 0x07}});
  }
  colours[21] =
      Runs({{8, 0x07}, {1, 0x4F}, {17, 0x3E}, {25, 0x1F}, {19, 0x3E}, {1, 0x4F}, {9, 0x07}});
  colours[22] = Runs({{8, 0x07}, {63, 0x4F}, {9, 0x07}});

  for (int row = 1; row <= 25; ++row) {
    std::string attributes;
    for (int column = 1; column <= 80; ++column) {
      attributes += static_cast<char>(CellAttribute(shown.at(row, column)));
    }
    EXPECT_EQ(Editor::Text(shown, row, 1, 80), text[row - 1]) << "row " << row;
    EXPECT_EQ(attributes, colours[row - 1]) << "row " << row;
  }
  EXPECT_FALSE(shown.cursor().visible);
}

TEST(HelpWindowTest, KeysOtherThanEscAreThrownAwayAndEscGivesTheScreenBack) {
  Editor e;
  e.press({Key::Char('x'), keys::kEnter, keys::kUp, Key::Extended(scan::kAltH), keys::kF1,
           keys::kEsc, Key::Char('q')});
  ShowHelpWindow(e.video, e.console);

  // Six key waits, each with the window shown as it was at the first.
  ASSERT_EQ(e.display.shown.size(), 6u);
  for (const TextScreen& shown : e.display.shown) {
    EXPECT_EQ(shown, e.display.shown[0]);
  }
  EXPECT_EQ(Editor::Text(e.display.shown[0], 22, 27, 25), "Press Escape to Exit Help");
  // The key after Esc is the editor's.
  EXPECT_EQ(e.display.keys().keys_left(), 1u);

  // Every cell back, and the cursor as the editor had it: place, visibility and the block
  // shape of its typing mode (not the underline the window system leaves).
  EXPECT_EQ(e.screen(), e.before);
  EXPECT_EQ(e.console.row(), 20);
  EXPECT_EQ(e.console.column(), 5);
  // Explode: the blank screen, then 16 growing steps; collapse: 15 steps, the first showing
  // the window as it already was.
  EXPECT_EQ(e.display.frames, 1 + 16 + 15);
}

TEST(HelpWindowTest, AnAltKeyOfABurstIsThrownAwayWholeAndLeavesNoLetter) {
  // Esc and a letter in one burst: the help takes the Alt key whole, so neither its Esc nor
  // its letter gets out; a paste is thrown away as well. Only the Esc typed alone closes it.
  Editor e;
  e.press({Key::AltFromBurst(Key::Extended(scan::kAltH), 'h'),
           Key::AltFromBurst(Key::Extended(scan::AltLetter('x')), 'x'),
           Key::AltFromBurst(Key::Extended(scan::AltLetter('q')), 'Q'),
           Key::AltFromBurst(Key::Extended(scan::AltDigit('1')), '1'),
           Key::Pasted(Key::Char('p'), 1), keys::kEsc, Key::Char('q')});
  ShowHelpWindow(e.video, e.console);
  ASSERT_EQ(e.display.shown.size(), 6u) << "a wait for each Alt key, the paste and the Esc";
  ASSERT_EQ(e.display.keys().keys_left(), 1u);
  EXPECT_EQ(e.console.wait_key(), Key::Char('q')) << "the key after Esc is the editor's";
  EXPECT_EQ(e.screen(), e.before);
}

TEST(HelpWindowTest, ShortOfMemoryTheMessageAKeyAndTheScreenBack) {
  struct Case {
    const char* name;
    std::size_t limit;
    std::string message;
    bool blank_behind;  // the message stands on the window system's blank screen
  };
  const Case kCases[] = {
      {"no room for the virtual screen", 7999, "Sorry, insufficient memory to run Demo.", false},
      {"no room for the window", 11999, "I'm sorry, there's not enough memory available!", true},
  };
  for (const Case& c : kCases) {
    Editor e;
    e.press({Key::Char('x'), Key::Char('q')});  // any key goes back to the editor
    ShowHelpWindow(e.video, e.console, c.limit);

    ASSERT_EQ(e.display.shown.size(), 1u) << c.name;
    const TextScreen& shown = e.display.shown[0];
    EXPECT_EQ(Editor::Text(shown, 20, 5, static_cast<int>(c.message.size())), c.message) << c.name;
    EXPECT_EQ(Editor::Text(shown, 5, 1, 80) == std::string(80, ' '), c.blank_behind) << c.name;
    EXPECT_EQ(e.display.keys().keys_left(), 1u) << c.name;
    EXPECT_EQ(e.screen(), e.before) << c.name;
    EXPECT_EQ(e.console.row(), 20) << c.name;
    EXPECT_EQ(e.console.column(), 5) << c.name;
  }
}

TEST(HelpWindowTest, EnoughMemoryForTheScreenAndTheWindowIsEnough) {
  Editor e;
  e.press({keys::kEsc});
  ShowHelpWindow(e.video, e.console, 12000);
  ASSERT_EQ(e.display.shown.size(), 1u);
  EXPECT_EQ(Editor::Text(e.display.shown[0], 3, 11, 17), "TOVMU Help Screen");
  EXPECT_EQ(e.screen(), e.before);
}

}  // namespace
}  // namespace tovmu
