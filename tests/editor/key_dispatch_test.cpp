// The editor's Alt keys, taken from its key dispatch's table, are the ones it runs a command for:
// an Alt key that a burst from the terminal brings (Esc and a letter) reaches the dispatch
// whole only when the list names it, so an Alt key with a command but missing from the table would
// never work on a terminal, and one in the list without a command would swallow an Esc.
#include "editor/key_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "editor/editor_fixture.h"
#include "harness/headless_display.h"
#include "platform/key_decoder.h"

namespace tovmu::testing {
namespace {

// Whether the Alt key does anything in the editor: changes the screen, the text or the cursor,
// or reads a key of its own (the help window waits for its Esc).
bool AltKeyDoesSomething(Key alt) {
  EditorFixture f({"first line", "second line"});
  f.start();
  f.put_cursor(2, 3);
  const TextScreen before = f.machine.screen();
  f.machine.display().press(keys::kEsc);
  f.machine.display().press(keys::kEsc);
  try {
    f.keys({alt});
  } catch (const ScriptExhausted&) {
    return true;
  }
  return f.machine.display().keys_left() < 2 || f.machine.display().frames() > 0 ||
         !(f.machine.screen() == before) || f.line(1) != "first line" ||
         f.line(2) != "second line" || f.cursor_line() != 2 || f.cursor_col() != 3;
}

TEST(EditorAltKeysTest, TheTableNamesEveryAltKeyTheDispatchRunsACommandFor) {
  const std::u32string kAltCharacters = U"abcdefghijklmnopqrstuvwxyz0123456789";
  for (char32_t character : kAltCharacters) {
    std::optional<Key> alt = AltKeyOf(character);
    ASSERT_TRUE(alt.has_value());
    bool in_table = std::find(std::begin(kEditorAltKeys), std::end(kEditorAltKeys), alt->scan) !=
                    std::end(kEditorAltKeys);
    EXPECT_EQ(AltKeyDoesSomething(*alt), in_table)
        << "Alt-" << static_cast<char>(character) << (in_table ? " is" : " is not")
        << " in the list of the editor's Alt keys";
  }
}

}  // namespace
}  // namespace tovmu::testing
