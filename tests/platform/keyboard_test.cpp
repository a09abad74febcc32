// The keyboard buffer: a burst's Alt key given whole only to a reader that uses it, the quit
// trap.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tovmu {
namespace {

// One burst key holds two readings, the Alt-H key and the plain character 'h', and the list a
// reader passes to take decides which of them it gets.
constexpr Key kBurstAltH = Key::AltFromBurst(keys::kAltH, 'h');
constexpr std::uint8_t kUsesAltH[] = {scan::kAltH};
constexpr std::uint8_t kUsesAltR[] = {scan::kAltR};

TEST(KeyboardTest, ABurstsAltKeyIsEscAndItsCharacterToAReaderWithoutUseForIt) {
  struct Case {
    const char* name;
    AltKeysInUse in_use;
  };
  // An empty list and a list naming only Alt-R must come out alike: what counts is whether this
  // very key is named, not whether the reader uses Alt keys at all.
  const Case kCases[] = {{"no Alt keys named", {}}, {"another Alt key named", kUsesAltR}};
  for (const Case& c : kCases) {
    Keyboard keyboard;
    keyboard.push(kBurstAltH);
    keyboard.push(keys::kEnter);
    // peek is given no list, so it shows the Esc that a reader without Alt keys would take first.
    // After that Esc is taken, the 'h' stands in front of the Enter that was pushed before the
    // split, so the order is Esc, h, Enter.
    EXPECT_EQ(keyboard.peek(), keys::kEsc) << c.name;
    EXPECT_EQ(keyboard.take(c.in_use), keys::kEsc) << c.name;
    EXPECT_EQ(keyboard.peek(), Key::Char('h')) << c.name;
    std::optional<Key> character = keyboard.take(c.in_use);
    ASSERT_TRUE(character.has_value()) << c.name;
    EXPECT_EQ(*character, Key::Char('h')) << c.name;
    // The character left over has become an ordinary key. Comparing keys would not show a leftover
    // burst mark, so it is asked for separately.
    EXPECT_FALSE(character->from_burst()) << c.name;
    EXPECT_EQ(keyboard.take(c.in_use), keys::kEnter) << c.name;
    EXPECT_TRUE(keyboard.empty()) << c.name;
  }
}

TEST(KeyboardTest, ABurstsAltKeyComesWholeToAReaderThatUsesIt) {
  Keyboard keyboard;
  keyboard.push(kBurstAltH);
  keyboard.push(Key::AltFromBurst(Key::Extended(scan::AltLetter('n')), 'n'));  // Alt-N, unused
  EXPECT_EQ(keyboard.take(kUsesAltH), keys::kAltH);
  // The choice is made for each key as it is taken: with the same list, Alt-H came whole and Alt-N
  // now splits in two.
  EXPECT_EQ(keyboard.take(kUsesAltH), keys::kEsc);
  EXPECT_EQ(keyboard.take(kUsesAltH), Key::Char('n'));
  EXPECT_TRUE(keyboard.empty());
}

TEST(KeyboardTest, AnAltKeyNotFromABurstIsAnAltKeyToEveryReader) {
  Keyboard keyboard;
  keyboard.push(keys::kAltH);
  EXPECT_EQ(keyboard.peek(), keys::kAltH);
  EXPECT_EQ(keyboard.take(), keys::kAltH);
  EXPECT_TRUE(keyboard.empty());
}

TEST(KeyboardTest, TakeAsDecodedAndClearLeaveTheBurstWhole) {
  Keyboard keyboard;
  keyboard.push(kBurstAltH);
  std::optional<Key> decoded = keyboard.take_as_decoded();
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, keys::kAltH);
  // Key equality passes over the burst character, as the comparison with the plain Alt-H above
  // shows, so only this line proves that it was kept.
  EXPECT_EQ(decoded->burst_character, 'h');
  EXPECT_TRUE(keyboard.empty());

  keyboard.push(kBurstAltH);
  // This take splits the burst and leaves 'h' waiting, which gives clear a half-read burst to
  // drop.
  EXPECT_EQ(keyboard.take(), keys::kEsc);
  keyboard.clear();
  EXPECT_TRUE(keyboard.empty()) << "the character left of a burst goes with the rest";
}

TEST(KeyboardTest, AReaderThatTakesBurstsWholeGetsEveryAltKeyOfABurst) {
  Keyboard keyboard;
  keyboard.push(kBurstAltH);
  keyboard.push(
      Key::AltFromBurst(Key::Extended(scan::AltLetter('x')), 'x'));  // Alt-X, named by no one
  // No Alt key is named here; the flag alone keeps bursts together, even for Alt-X, whose scan
  // code is 45.
  const KeyReading whole{.bursts_whole = true};
  EXPECT_EQ(keyboard.take(whole), keys::kAltH);
  std::optional<Key> alt_x = keyboard.take(whole);
  ASSERT_TRUE(alt_x.has_value());
  EXPECT_EQ(*alt_x, Key::Extended(45));
  EXPECT_TRUE(keyboard.empty()) << "no letter is left behind";
}

TEST(KeyboardTest, PastedKeysReachOnlyAReaderThatTakesThem) {
  const Key pasted_a = Key::Pasted(Key::Char('a'), 1);
  const Key pasted_enter = Key::Pasted(keys::kEnter, 1);
  {
    Keyboard keyboard;
    keyboard.push(pasted_a);
    keyboard.push(pasted_enter);
    keyboard.push(Key::Char('y'));
    // A single take passes over both pasted keys to reach the typed 'y', so a pasted Enter can't
    // answer a reader that did not ask for pastes.
    EXPECT_EQ(keyboard.take(), Key::Char('y')) << "the paste is dropped on the way";
    EXPECT_TRUE(keyboard.empty());
  }
  {
    Keyboard keyboard;
    keyboard.push(pasted_a);
    // Taking bursts whole does not include taking pastes. With nothing but a pasted key waiting,
    // take returns no key and still empties the buffer.
    EXPECT_FALSE(keyboard.take(KeyReading{.bursts_whole = true}).has_value());
    EXPECT_TRUE(keyboard.empty());
  }
  {
    Keyboard keyboard;
    keyboard.push(pasted_a);
    keyboard.push(pasted_enter);
    const KeyReading pastes{.takes_pastes = true};
    std::optional<Key> first = keyboard.take(pastes);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, Key::Char('a'));
    EXPECT_EQ(first->paste, 1);
    EXPECT_EQ(keyboard.take(pastes), keys::kEnter);
    EXPECT_TRUE(keyboard.empty());
  }
}

TEST(KeyboardTest, TheQuitTrapTakesF1) {
  Keyboard keyboard;
  keyboard.set_quit_trap(true);
  keyboard.push(keys::kF1);
  // The trap acts in push: F1 sets the pending quit and never enters the buffer. With the trap
  // off, the same key is stored like the others.
  EXPECT_TRUE(keyboard.empty());
  EXPECT_TRUE(keyboard.quit_pending());
  keyboard.set_quit_trap(false);
  keyboard.push(keys::kF1);
  EXPECT_EQ(keyboard.take(), keys::kF1);
}

}  // namespace
}  // namespace tovmu
