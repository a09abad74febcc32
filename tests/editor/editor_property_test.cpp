// A long random run of keys (fixed seed) with the editor's promises checked after every one:
// the window shows exactly the lines and columns the record's cursor fields say, in the text
// colour, with the cursor and the status numbers where the fields put them; every field stays
// in its range; and every line past linesInUse is empty. The keys include the prompts (Find,
// Replace, Go to line, with their answers scripted) and undo and redo; at the end every step
// is undone, which must give back the lines as they were loaded, byte for byte, and then
// redone, which must give back the lines as the run left them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/undo_history.h"
#include "editor_fixture.h"
#include "support/string_array.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using namespace keys;

// The keys the run draws from, with repeats to weigh them: plenty of typing and moving, some
// line work, and keys the editor ignores.
const std::vector<Key>& KeyPool() {
  static const std::vector<Key> pool = [] {
    std::vector<Key> keys;
    for (char c : std::string("abc xyz.!?()-=,ABC 123   ")) {
      keys.push_back(Key::Char(static_cast<std::uint8_t>(c)));
    }
    const Key kMoves[] = {keys::kUp,   keys::kDown, keys::kLeft,  keys::kRight, keys::kUp,
                          keys::kDown, keys::kLeft, keys::kRight, keys::kHome,  keys::kEnd,
                          kCtrlHome,   kCtrlEnd,    keys::kPgUp,  keys::kPgDn,  kCtrlPgUp,
                          kCtrlPgDn,   kCtrlLeft,   kCtrlRight,   kCtrlLeft,    kCtrlRight};
    keys.insert(keys.end(), std::begin(kMoves), std::end(kMoves));
    const Key kEdits[] = {keys::kBackspace,
                          keys::kBackspace,
                          keys::kEnter,
                          keys::kEnter,
                          keys::kTab,
                          kShiftTab,
                          keys::kDel,
                          keys::kDel,
                          kCtrlY,
                          kCtrlN,
                          kCtrlP,
                          keys::kIns,
                          kAltH,
                          keys::kF1,
                          Key::Char(1),
                          Key::Extended(scan::AltLetter('x'))};
    keys.insert(keys.end(), std::begin(kEdits), std::end(kEdits));
    const Key kNewKeys[] = {kCtrlF, kF3,    kShiftF3, kAltR,  kCtrlG, kCtrlD,
                            kCtrlZ, kCtrlZ, kCtrlR,   kCtrlZ, kCtrlR, kCtrlD};
    keys.insert(keys.end(), std::begin(kNewKeys), std::end(kNewKeys));
    return keys;
  }();
  return pool;
}

// The keys a prompt reads, scripted before the key that opens it.
void ScriptPrompt(EditorFixture& f, Key key, std::mt19937& random) {
  static const char* kTexts[] = {"x", "line", "item (x)", "9", "LINE 1", "zz", " ", ". i"};
  auto text = [&] { f.machine.type(kTexts[random() % std::size(kTexts)]); };
  if (random() % 8 == 0) {
    f.machine.press(keys::kBackspace);
  }
  if (key == kCtrlF || key == kF3 || key == kShiftF3) {
    // F3 and Shift-F3 ask only before the first search; what they do not read is typed.
    text();
    f.machine.press(random() % 6 == 0 ? keys::kEsc : keys::kEnter);
  } else if (key == kCtrlG) {
    f.machine.type(std::to_string(random() % 200));
    f.machine.press(random() % 6 == 0 ? keys::kEsc : keys::kEnter);
  } else if (key == kAltR) {
    text();
    f.machine.press(keys::kEnter);
    text();
    f.machine.press(keys::kEnter);
    const Key kAnswers[] = {Key::Char('y'), Key::Char('N'), Key::Char('n'), Key::Char('Y')};
    for (unsigned k = random() % 4; k > 0; --k) {
      f.machine.press(kAnswers[random() % 4]);
    }
    f.machine.press(random() % 2 == 0 ? Key::Char('a') : keys::kEsc);
  }
}

bool IsArrow(Key key) {
  return key == keys::kUp || key == keys::kDown || key == keys::kLeft || key == keys::kRight;
}

// Checks every promise; returns a description of the first broken one, or "".
std::string Broken(const EditorFixture& f) {
  const EditorParams& p = f.params;
  const int capacity = f.lines.capacity();
  if (p.windowTop != 2 || p.windowLeft != 1 || p.windowRows != 24 || p.windowCols != 80) {
    return "window geometry changed";
  }
  if (p.cursorLine < 1 || p.cursorLine > capacity) {
    return "cursorLine out of range";
  }
  if (p.topLine < 1 || p.cursorLine < p.topLine || p.cursorLine > p.topLine + 23) {
    return "cursor line outside the window";
  }
  if (p.firstCol < 1 || p.cursorCol < p.firstCol || p.cursorCol > p.firstCol + 79) {
    return "cursor column outside the window";
  }
  if (p.linesInUse < 0 || p.linesInUse > capacity) {
    return "linesInUse out of range";
  }
  for (int k = p.linesInUse + 1; k <= capacity; ++k) {
    if (!f.line(k).empty()) {
      return "line " + std::to_string(k) + " past linesInUse holds text";
    }
  }
  for (int row = 2; row <= 25; ++row) {
    const int k = p.topLine + row - 2;
    std::string expected;
    if (k <= capacity && static_cast<int>(f.line(k).size()) >= p.firstCol) {
      expected = f.line(k).substr(static_cast<std::size_t>(p.firstCol - 1), 80);
    }
    expected.resize(80, ' ');
    if (f.machine.row(row) != expected) {
      return "row " + std::to_string(row) + " shows '" + f.machine.row(row) + "', line " +
             std::to_string(k) + " from column " + std::to_string(p.firstCol) + " is '" + expected +
             "'";
    }
    if (f.machine.attributes(row, 1, 80) != std::string(80, static_cast<char>(p.textAttr))) {
      return "row " + std::to_string(row) + " not in the text colour";
    }
  }
  const CursorState& cursor = f.machine.screen().cursor();
  if (!cursor.visible || cursor.row != 2 - p.topLine + p.cursorLine ||
      cursor.column != 1 - p.firstCol + p.cursorCol) {
    return "text cursor not on the cursor's cell";
  }
  std::string numbers = " " + std::to_string(p.cursorLine) + "   ";
  if (f.machine.text(1, 2, static_cast<int>(numbers.size())) != numbers) {
    return "status line number wrong";
  }
  numbers = " " + std::to_string(p.cursorCol) + "     ";
  if (f.machine.text(1, 12, static_cast<int>(numbers.size())) != numbers) {
    return "status column number wrong";
  }
  return "";
}

TEST(EditorPropertyTest, RandomKeysKeepWindowFieldsAndBufferConsistent) {
  struct Run {
    unsigned seed;
    int text_lines;
    int capacity;
  };
  // A roomy array, and one so small that it fills up and the full-array rules come into play.
  constexpr Run kRuns[] = {{20261223, 40, 140}, {7, 30, 34}};
  for (const Run& run : kRuns) {
    std::vector<std::string> text;
    for (int k = 1; k <= run.text_lines; ++k) {
      text.push_back(k % 5 == 0 ? "" : "  line " + std::to_string(k) + ". item (x) = 9");
    }
    EditorFixture f(text, run.capacity);
    const LineArray loaded = f.lines;
    f.start();
    ASSERT_EQ(Broken(f), "") << "at the start";
    std::mt19937 random(run.seed);
    const std::vector<Key>& pool = KeyPool();
    for (int step = 0; step < 20000; ++step) {
      // A key the last step left waiting (an arrow peeked at but not its pair) comes first.
      std::optional<Key> waiting = f.machine.machine().poll_key();
      Key key = waiting ? *waiting : pool[random() % pool.size()];
      if (key == keys::kEsc) {
        continue;
      }
      // Now and then the same arrow is already waiting, as when it is held down.
      if (IsArrow(key) && random() % 3 == 0) {
        f.machine.display().press(key);
      }
      if (key == kAltH) {
        // The help window takes keys until Esc; one or two go in first.
        f.machine.press(pool[random() % pool.size()]).press(keys::kEsc);
      }
      // After Ctrl-P a one-character key is typed; extended keys work as ever.
      if (!waiting && (key.extended() || f.session->state().lowest_text_code != 0)) {
        ScriptPrompt(f, key, random);
      }
      ASSERT_TRUE(f.keys({key})) << "step " << step;
      std::string broken = Broken(f);
      ASSERT_EQ(broken, "") << "seed " << run.seed << ", step " << step << ", key " << int(key.code)
                            << "/" << int(key.scan);
    }
    // A character first, in case the run ended on Ctrl-P, which would type the Z.
    while (f.machine.machine().poll_key()) {
    }
    f.keys({Key::Char('a')});
    const LineArray edited = f.lines;
    const int edited_in_use = f.params.linesInUse;
    const UndoHistory& history = f.session->state().history;
    ASSERT_FALSE(history.dropped_steps()) << "seed " << run.seed << ": more steps than kept";
    const int steps = history.steps();

    EXPECT_GT(steps, 100) << "seed " << run.seed;
    for (int k = 0; k < steps; ++k) {
      ASSERT_TRUE(f.keys({kCtrlZ}));
      ASSERT_EQ(Broken(f), "") << "seed " << run.seed << ", undo " << k;
    }
    EXPECT_EQ(history.steps(), 0);
    for (int k = 1; k <= run.capacity; ++k) {
      ASSERT_EQ(f.line(k), loaded[k]) << "seed " << run.seed << ", line " << k << " after undo";
    }
    EXPECT_EQ(f.params.linesInUse, LastNonEmpty(loaded.elements(), run.capacity, run.capacity));
    for (int k = 0; k < steps; ++k) {
      ASSERT_TRUE(f.keys({kCtrlR}));
      ASSERT_EQ(Broken(f), "") << "seed " << run.seed << ", redo " << k;
    }
    EXPECT_EQ(history.redo_steps(), 0);
    for (int k = 1; k <= run.capacity; ++k) {
      ASSERT_EQ(f.line(k), edited[k]) << "seed " << run.seed << ", line " << k << " after redo";
    }
    EXPECT_EQ(f.params.linesInUse, edited_in_use);
    EXPECT_FALSE(f.keys({keys::kEsc}));
  }
}

}  // namespace
}  // namespace tovmu
