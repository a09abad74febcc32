#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace tovmu {
namespace {

// One thing the terminal delivered: a character, a named key, or the end of what was waiting.
struct EndOfInput {};
using Event = std::variant<char32_t, Key, EndOfInput>;

std::vector<Key> Decode(const std::vector<Event>& events) {
  KeyDecoder decoder;
  std::vector<Key> out;
  for (const Event& event : events) {
    if (const char32_t* character = std::get_if<char32_t>(&event)) {
      decoder.feed_char(*character, out);
    } else if (const Key* key = std::get_if<Key>(&event)) {
      decoder.feed_key(*key, out);
    } else {
      decoder.end_of_input(out);
    }
  }
  return out;
}

std::string Show(const std::vector<Key>& keys) {
  std::string text;
  for (Key key : keys) {
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict inside char_traits for
    // a "literal" + std::string chain.
    text += '(';
    text += std::to_string(key.code);
    text += ',';
    text += std::to_string(key.scan);
    text += ')';
  }
  return text;
}

constexpr EndOfInput kEnd{};
constexpr char32_t kEsc = 27;

TEST(KeyDecoder, CharactersBecomeBiosKeys) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<Key> keys;
  };
  const Case kCases[] = {
      {"Enter", {U'\r', kEnd}, {keys::kEnter}},
      {"Backspace as DEL", {char32_t{127}, kEnd}, {keys::kBackspace}},
      {"Backspace as ^H", {char32_t{8}, kEnd}, {keys::kBackspace}},
      {"Tab", {U'\t', kEnd}, {keys::kTab}},
      {"Ctrl-Y", {char32_t{25}, kEnd}, {Key::Char(25)}},
      {"Ctrl-A", {char32_t{1}, kEnd}, {Key::Char(1)}},
      {"Ctrl-@", {char32_t{0}, kEnd}, {Key::Extended(3)}},
      {"letter", {U'x', kEnd}, {Key::Char('x')}},
      {"e acute", {U'\u00E9', kEnd}, {Key::Char(130)}},
      {"beta", {U'\u03B2', kEnd}, {Key::Char(0xE1)}},
      {"ohm sign", {U'\u2126', kEnd}, {Key::Char(0xEA)}},
      {"mu", {U'\u03BC', kEnd}, {Key::Char(0xE6)}},
      {"box drawing", {U'\u2554', kEnd}, {Key::Char(0xC9)}},
      {"euro, no form", {U'\u20AC', kEnd}, {}},
      // Typed glyphs of control codes must not turn into control keys (this one is Esc).
      {"left arrow glyph", {U'\u2190', kEnd}, {}},
      {"house glyph", {U'\u2302', kEnd}, {}},
      {"named key passes", {keys::kF1, kEnd}, {keys::kF1}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Show(Decode(c.events)), Show(c.keys)) << c.name;
  }
}

TEST(KeyDecoder, EscapeAloneOrAsAlt) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<Key> keys;
  };
  const Case kCases[] = {
      {"Esc alone", {kEsc, kEnd}, {keys::kEsc}},
      {"Alt-H", {kEsc, U'h', kEnd}, {Key::Extended(scan::kAltH)}},
      {"Alt-H with Shift", {kEsc, U'H', kEnd}, {Key::Extended(scan::kAltH)}},
      {"Alt-1", {kEsc, U'1', kEnd}, {Key::Extended(120)}},
      {"Alt-9", {kEsc, U'9', kEnd}, {Key::Extended(128)}},
      {"Alt-0", {kEsc, U'0', kEnd}, {Key::Extended(129)}},
      {"Esc Tab is Shift-Tab", {kEsc, U'\t', kEnd}, {Key::Extended(scan::kShiftTab)}},
      {"Esc Esc", {kEsc, kEsc, kEnd}, {keys::kEsc, keys::kEsc}},
      {"Esc before a named key", {kEsc, keys::kUp, kEnd}, {keys::kEsc, keys::kUp}},
      {"Esc before punctuation", {kEsc, U'-', kEnd}, {keys::kEsc, Key::Char('-')}},
      {"Esc before Enter", {kEsc, U'\r', kEnd}, {keys::kEsc, keys::kEnter}},
      {"Esc after a letter", {U'a', kEsc, kEnd}, {Key::Char('a'), keys::kEsc}},
      {"Alt then a letter", {kEsc, U'x', U'y', kEnd}, {Key::Extended(45), Key::Char('y')}},
      {"Esc held until the end", {kEsc}, {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Show(Decode(c.events)), Show(c.keys)) << c.name;
  }
}

// Input with the times the display read it at, in milliseconds; the Esc delay is 25 ms.
struct Timed {
  int at_ms;
  Event event;
};

std::vector<Key> DecodeTimed(const std::vector<Timed>& events) {
  KeyDecoder decoder(std::chrono::milliseconds(25));
  std::vector<Key> out;
  for (const Timed& timed : events) {
    KeyDecoder::Time at = KeyDecoder::Time{} + std::chrono::milliseconds(timed.at_ms);
    if (const char32_t* character = std::get_if<char32_t>(&timed.event)) {
      decoder.feed_char(*character, out, at);
    } else if (const Key* key = std::get_if<Key>(&timed.event)) {
      decoder.feed_key(*key, out, at);
    } else {
      decoder.end_of_input(out);
    }
  }
  return out;
}

// Code, scan and, for an Alt key of a burst, the character it came with.
std::string ShowWithBursts(const std::vector<Key>& keys) {
  std::string text = Show(keys);
  for (Key key : keys) {
    if (key.from_burst()) {
      text += " burst ";
      text += static_cast<char>(key.burst_character);
    }
  }
  return text;
}

TEST(KeyDecoder, AnEscWhoseNextByteCameLaterThanTheDelayIsEsc) {
  struct Case {
    const char* name;
    std::vector<Timed> events;
    std::vector<Key> keys;
  };
  const Key alt_n = Key::AltFromBurst(Key::Extended(49), 'n');
  const Key alt_h_shifted = Key::AltFromBurst(Key::Extended(scan::kAltH), 'H');
  const Case kCases[] = {
      {"in one burst: Alt, marked", {{0, kEsc}, {0, U'n'}, {0, kEnd}}, {alt_n}},
      {"just inside the delay", {{100, kEsc}, {124, U'n'}, {124, kEnd}}, {alt_n}},
      {"at the delay", {{100, kEsc}, {125, U'n'}, {125, kEnd}}, {keys::kEsc, Key::Char('n')}},
      {"long after", {{0, kEsc}, {400, U'n'}, {400, kEnd}}, {keys::kEsc, Key::Char('n')}},
      {"the case is kept", {{0, kEsc}, {1, U'H'}, {1, kEnd}}, {alt_h_shifted}},
      {"Esc, n, Enter in one burst",
       {{0, kEsc}, {0, U'n'}, {0, U'\r'}, {0, kEnd}},
       {alt_n, keys::kEnter}},
      {"each Esc by its own next byte",
       {{0, kEsc}, {10, kEsc}, {60, U'n'}, {60, kEnd}},
       {keys::kEsc, keys::kEsc, Key::Char('n')}},
      {"Esc Tab is back-tab, no burst",
       {{0, kEsc}, {0, U'\t'}, {0, kEnd}},
       {Key::Extended(scan::kShiftTab)}},
      {"Esc then Tab typed apart", {{0, kEsc}, {90, U'\t'}, {90, kEnd}}, {keys::kEsc, keys::kTab}},
      {"a named key in the burst", {{0, kEsc}, {0, keys::kUp}, {0, kEnd}}, {keys::kEsc, keys::kUp}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ShowWithBursts(DecodeTimed(c.events)), ShowWithBursts(c.keys)) << c.name;
  }
}

TEST(KeyDecoder, TellsWhenTheHeldEscArrived) {
  KeyDecoder decoder;
  std::vector<Key> out;
  EXPECT_FALSE(decoder.held_escape().has_value());
  KeyDecoder::Time at = KeyDecoder::Time{} + std::chrono::milliseconds(7);
  decoder.feed_char(kEsc, out, at);
  ASSERT_TRUE(decoder.held_escape().has_value());
  EXPECT_EQ(*decoder.held_escape(), at);
  EXPECT_TRUE(out.empty());
  decoder.end_of_input(out);
  EXPECT_FALSE(decoder.held_escape().has_value());
  EXPECT_EQ(Show(out), Show({keys::kEsc}));
}

// The PC numbers keys by their place: the letter rows start at 16, 30 and 44.
TEST(KeyDecoder, AltLettersFollowTheKeyboardRows) {
  const std::pair<const char*, int> kRows[] = {
      {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  for (const auto& [letters, first_scan] : kRows) {
    for (int i = 0; letters[i] != '\0'; ++i) {
      std::optional<Key> key = AltKeyOf(static_cast<char32_t>(letters[i]));
      ASSERT_TRUE(key.has_value()) << letters[i];
      EXPECT_EQ(*key, Key::Extended(static_cast<std::uint8_t>(first_scan + i))) << letters[i];
    }
  }
  EXPECT_FALSE(AltKeyOf(U'-').has_value());
}

}  // namespace
}  // namespace tovmu
