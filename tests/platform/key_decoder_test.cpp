/*
 * Checks how terminal input becomes PC keys: plain characters, Esc as a key or as Alt, escape
 * sequences and bracketed pastes. Most tests are tables whose events go through Decode or
 * DecodeTimed into a fresh KeyDecoder, so a held Esc, an open sequence or a paste number can't
 * leak from one case into the next. The keys that come out are compared as text made by Show,
 * ShowWithBursts or ShowWithPastes, and the choice among these decides which marks on a key the
 * test can see. An Esc at the end of a list stays held unless an EndOfInput follows it.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace tovmu {
namespace {

// One thing the terminal delivered: a character, a named key, or the end of what was waiting.
struct EndOfInput {};
using Event = std::variant<char32_t, Key, EndOfInput>;

// Feeds the events in order, without times. Nothing is added at the end: a case that wants a
// trailing Esc settled must list kEnd itself. The last branch takes whatever is neither a
// character nor a key, so a further type in Event would be treated as the end of input until it
// gets its own branch.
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

// Writes each key as "(code,scan)", in numbers so that control codes stay readable in a failure.
// Burst characters and paste numbers are left out, so a test that compares with Show alone accepts
// an Alt key whether or not it is marked as coming from a burst.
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
// The raw character 27, which goes through feed_char and may be held. keys::kEsc is a finished Key
// and, used as an event, would go through feed_key instead.
constexpr char32_t kEsc = 27;

TEST(KeyDecoder, CharactersBecomeBiosKeys) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<Key> keys;
  };
  // The expected codes are those of code page 437. Its usual Unicode table has sharp s at 0xE1,
  // the micro sign at 0xE6 and Greek omega at 0xEA, so beta, mu and the ohm sign here check that
  // look-alikes reach the same codes. A character with no form there gives no key at all, not a
  // substitute.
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
  // After Esc a letter or digit becomes one Alt key and Tab becomes Shift-Tab; before anything
  // else the Esc comes out as a key of its own, ahead of what followed. The digits run in keyboard
  // order, 1 to 9 and then 0, so Alt-0 is 129, one after Alt-9, and not one before Alt-1. The last
  // case has no kEnd and so expects nothing.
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

// Like Decode, but each character and key carries its time. The delay is passed in rather than
// left to the default, so the millisecond values in the tables keep their meaning if the default
// changes.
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
      // No time is passed here, so the at_ms of a kEnd entry has no effect.
      decoder.end_of_input(out);
    }
  }
  return out;
}

// Code, scan and, for an Alt key of a burst, the character it came with.
std::string ShowWithBursts(const std::vector<Key>& keys) {
  std::string text = Show(keys);
  // The bursts come after all the keys: Alt-N and Enter give two pairs and then " burst n". The
  // text tells which characters were kept and in what order, not which key each belongs to.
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
  // N is the sixth letter of the row that starts at 44, hence 49. The burst character keeps what
  // was typed: 'H' and 'h' give the same Alt key but differ in this mark.
  const Key alt_n = Key::AltFromBurst(Key::Extended(49), 'n');
  const Key alt_h_shifted = Key::AltFromBurst(Key::Extended(scan::kAltH), 'H');
  // The delay itself is already too late: 100 to 124 is 24 ms and gives Alt, 100 to 125 is 25 ms
  // and gives two keys. With two Escs the second releases the first and starts its own delay, so n
  // at 60 is measured from 10, not from 0, and at 50 ms is late.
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

// held_escape is empty, then gives the arrival time of the Esc while no key has come out yet, and
// is empty again once end_of_input has turned the Esc into a key.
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
  // A letter's scan code is the start of its row plus its place in it, counted from 0: h is 30 + 5
  // = 35, o is 16 + 8 = 24.
  const std::pair<const char*, int> kRows[] = {
      {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  for (const auto& [letters, first_scan] : kRows) {
    for (int i = 0; letters[i] != '\0'; ++i) {
      std::optional<Key> key = AltKeyOf(static_cast<char32_t>(letters[i]));
      // Must stop the test here: the next line reads the optional, which is undefined when it is
      // empty.
      ASSERT_TRUE(key.has_value()) << letters[i];
      EXPECT_EQ(*key, Key::Extended(static_cast<std::uint8_t>(first_scan + i))) << letters[i];
    }
  }
  // Punctuation has no Alt key, which is why Esc and '-' come out as two keys in the table above.
  EXPECT_FALSE(AltKeyOf(U'-').has_value());
}

// Code, scan and, for a pasted key, the number of its paste.
std::string ShowWithPastes(const std::vector<Key>& keys) {
  std::string text;
  // The mark stands right behind its own key, as in "(code,scan)p1", so a mix of typed and pasted
  // keys shows which is which. Burst marks are not shown.
  for (Key key : keys) {
    text += Show({key});
    if (key.pasted()) {
      text += 'p';
      text += std::to_string(key.paste);
    }
  }
  return text;
}

// Characters as the terminal sends them, fed together.
std::vector<Event> Bytes(std::u32string_view characters) {
  std::vector<Event> events;
  for (char32_t c : characters) {
    events.emplace_back(c);
  }
  return events;
}

// Puts a kEnd between pieces of one sequence, which stands for a terminal write that arrived in
// two reads.
std::vector<Event> Joined(std::initializer_list<std::vector<Event>> parts) {
  std::vector<Event> events;
  for (const std::vector<Event>& part : parts) {
    events.insert(events.end(), part.begin(), part.end());
  }
  return events;
}

TEST(KeyDecoder, ASequenceTheProgramHasNoUseForGivesNoKeyAndNoEsc) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<Key> keys;
  };
  const Key a = Key::Char('a');
  const Key alt_o = Key::Extended(24);
  // The 'a' behind a sequence shows that its end was found exactly: stopping too early would leave
  // extra keys, too late would lose the 'a'. An X10 mouse report has no final byte to look for, so
  // three bytes are counted off, even when they are h, x and Enter. The end of input leaves an
  // open Esc [ open, but settles Esc O as Alt-O. A control code, a new Esc or a named key drops
  // the open sequence and is then handled as usual.
  const Case kCases[] = {
      {"focus in", Bytes(U"\x1b[Ia"), {a}},
      {"focus out", Bytes(U"\x1b[Oa"), {a}},
      {"device attributes reply", Bytes(U"\x1b[?1;2ca"), {a}},
      {"cursor position reply", Bytes(U"\x1b[12;40Ra"), {a}},
      {"SGR mouse press", Bytes(U"\x1b[<0;10;5Ma"), {a}},
      {"SGR mouse release", Bytes(U"\x1b[<0;10;5ma"), {a}},
      {"urxvt mouse", Bytes(U"\x1b[32;10;5Ma"), {a}},
      {"X10 mouse: three bytes after Esc [ M", Bytes(U"\x1b[M #!a"), {a}},
      {"X10 mouse whose bytes look like keys", Bytes(U"\x1b[Mhx\ra"), {a}},
      {"unknown CSI with parameters", Bytes(U"\x1b[15;3~a"), {a}},
      {"Ctrl-Shift-Left, which the PC lacks", Bytes(U"\x1b[1;6Da"), {a}},
      {"CSI with an intermediate byte", Bytes(U"\x1b[2 qa"), {a}},
      {"unknown SS3", Bytes(U"\x1bOja"), {a}},
      {"SS3 with a modifier", Bytes(U"\x1bO5Pa"), {a}},
      {"Linux console F5", Bytes(U"\x1b[[Ea"), {a}},
      {"a stray paste end", Bytes(U"\x1b[201~a"), {a}},
      {"one sequence after another", Bytes(U"\x1b[I\x1b[O\x1b[?1;2c"), {}},
      {"a sequence written in two reads", Joined({Bytes(U"\x1b[2"), {kEnd}, Bytes(U"4;1Ra")}), {a}},
      {"Alt-[ alone is no Esc", Joined({Bytes(U"\x1b["), {kEnd}}), {}},
      {"Esc O alone is Alt-O", Joined({Bytes(U"\x1bO"), {kEnd}}), {alt_o}},
      {"a control code breaks the sequence off and counts", Bytes(U"\x1b[12\r"), {keys::kEnter}},
      {"an Esc breaks it off and begins anew",
       Joined({Bytes(U"\x1b[12\x1bh"), {kEnd}}),
       {Key::Extended(scan::kAltH)}},
      {"a named key breaks it off", {kEsc, U'[', U'1', keys::kUp, kEnd}, {keys::kUp}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ShowWithPastes(Decode(c.events)), ShowWithPastes(c.keys)) << c.name;
  }
}

// Alt-Right and Alt-Left in their xterm form are read here, whether or not the key map named
// them; the same form with another modifier or cursor key, or inside a paste, is no key.
TEST(KeyDecoder, TheXtermFormOfAltRightAndAltLeftIsThoseKeys) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<Key> keys;
  };
  const Key a = Key::Char('a');
  // In xterm's form the second parameter is 1 plus the modifiers, with Shift 1, Alt 2 and Ctrl 4.
  // So 3 is Alt alone and matches, while 4 is Alt with Shift and must not. The final letter is the
  // cursor key, and of these C and D count.
  const Case kCases[] = {
      {"Alt-Right", Bytes(U"\x1b[1;3Ca"), {keys::kAltRight, a}},
      {"Alt-Left", Bytes(U"\x1b[1;3Da"), {keys::kAltLeft, a}},
      {"Alt-Up, which the editor has no use for", Bytes(U"\x1b[1;3Aa"), {a}},
      {"Alt-Shift-Right", Bytes(U"\x1b[1;4Ca"), {a}},
      {"with an intermediate byte", Bytes(U"\x1b[1;3 Ca"), {a}},
      {"inside a paste", Bytes(U"\x1b[200~\x1b[1;3C\x1b[201~a"), {a}},
      {"written in two reads",
       Joined({Bytes(U"\x1b[1;"), {kEnd}, Bytes(U"3C")}),
       {keys::kAltRight}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ShowWithPastes(Decode(c.events)), ShowWithPastes(c.keys)) << c.name;
  }
}

TEST(KeyDecoder, ASequenceBrokenOffByALateByteIsDroppedAndTheByteCounts) {
  struct Case {
    const char* name;
    std::vector<Timed> events;
    std::vector<Key> keys;
  };
  const Case kCases[] = {
      {"CSI, then a digit typed later",
       {{0, kEsc}, {0, U'['}, {0, U'1'}, {100, U'5'}, {100, kEnd}},
       {Key::Char('5')}},
      {"Esc O, then P typed later: Alt-O and P",
       {{0, kEsc}, {0, U'O'}, {100, U'P'}, {100, kEnd}},
       {Key::AltFromBurst(Key::Extended(24), 'O'), Key::Char('P')}},
      {"Esc, then [ typed later: Esc and [",
       {{0, kEsc}, {100, U'['}, {100, U'I'}, {100, kEnd}},
       {keys::kEsc, Key::Char('['), Key::Char('I')}},
      {"each byte within the delay of the one before",
       {{0, kEsc}, {20, U'['}, {40, U'I'}, {60, U'a'}, {60, kEnd}},
       {Key::Char('a')}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ShowWithBursts(DecodeTimed(c.events)), ShowWithBursts(c.keys)) << c.name;
  }
}

TEST(KeyDecoder, ABracketedPasteIsTextOfOnePaste) {
  // The second argument is the number of the paste; a new decoder counts from 1.
  const auto p = [](Key key, std::uint8_t paste) { return Key::Pasted(key, paste); };
  const Key enter1 = p(keys::kEnter, 1);
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<Key> keys;
  };
  // An LF directly after a CR belongs to it: CR LF, LF, CR makes three Enters out of four
  // characters. Esc is dropped inside a paste, but it still opens a sequence, since the end mark
  // must be recognised; in Esc Esc [201~ the first goes and the second begins the mark. In the
  // case that types b after the end, the last Esc is held and gives no key.
  const Case kCases[] = {
      {"characters, commas and a Tab",
       Bytes(U"\x1b[200~a,b\tc\x1b[201~"),
       {p(Key::Char('a'), 1), p(Key::Char(','), 1), p(Key::Char('b'), 1), p(keys::kTab, 1),
        p(Key::Char('c'), 1)}},
      {"line ends CR, LF and CR LF are one Enter each",
       Bytes(U"\x1b[200~\r\n\n\r\x1b[201~"),
       {enter1, enter1, enter1}},
      {"Esc, control codes and DEL give nothing; the letter after an Esc is text",
       Bytes(U"\x1b[200~\x1bx\x19\x7f\x1b\x1b[201~"),
       {p(Key::Char('x'), 1)}},
      {"a sequence inside is dropped whole",
       Bytes(U"\x1b[200~\x1b[31mr\x1bOPs\x1b[201~"),
       {p(Key::Char('r'), 1), p(Key::Char('s'), 1)}},
      {"a named key inside is dropped", Joined({Bytes(U"\x1b[200~"), {keys::kF1}}), {}},
      {"a glyph without a code page form is dropped",
       Bytes(U"\x1b[200~\u20ac\u00e9"),
       {p(Key::Char(130), 1)}},
      {"typed again after the end",
       Bytes(U"\x1b[200~a\x1b[201~b\x1b"),
       {p(Key::Char('a'), 1), Key::Char('b')}},
      {"the next paste has the next number",
       Bytes(U"\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~"),
       {p(Key::Char('a'), 1), p(Key::Char('b'), 2)}},
      {"a second start inside changes nothing",
       Bytes(U"\x1b[200~a\x1b[200~b\x1b[201~"),
       {p(Key::Char('a'), 1), p(Key::Char('b'), 1)}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ShowWithPastes(Decode(c.events)), ShowWithPastes(c.keys)) << c.name;
  }
}

TEST(KeyDecoder, APasteWhoseEndIsLostEndsWhenItsBytesStop) {
  const int gap = static_cast<int>(KeyDecoder::kPasteGap.count());
  std::vector<Timed> events;
  // The view leaves out the literal's closing zero, which a loop over the literal itself would
  // feed as a character.
  for (char32_t c : std::u32string_view(U"\x1b[200~a")) {
    events.push_back({0, c});
  }
  // The b comes 1 ms inside the gap and is still pasted. The Esc comes gap + 1 ms after the b, so
  // the paste is over by then and kEnd gives a real Esc key; inside a paste it would have
  // vanished.
  events.push_back({gap - 1, U'b'});
  events.push_back({2 * gap, kEsc});
  events.push_back({2 * gap, kEnd});
  const std::vector<Key> keys = DecodeTimed(events);
  EXPECT_EQ(ShowWithPastes(keys), ShowWithPastes({Key::Pasted(Key::Char('a'), 1),
                                                  Key::Pasted(Key::Char('b'), 1), keys::kEsc}));
}

TEST(KeyDecoder, AnOpenSequenceTellsWhenItsLastByteArrived) {
  KeyDecoder decoder;
  std::vector<Key> out;
  const KeyDecoder::Time start = KeyDecoder::Time{} + std::chrono::milliseconds(3);
  const KeyDecoder::Time later = start + std::chrono::milliseconds(10);
  decoder.feed_char(kEsc, out, start);
  decoder.feed_char(U'[', out, later);
  decoder.end_of_input(out);
  ASSERT_TRUE(decoder.held_escape().has_value()) << "the rest of the sequence may follow";
  EXPECT_EQ(*decoder.held_escape(), later);
  decoder.feed_char(U'I', out, later);
  EXPECT_FALSE(decoder.held_escape().has_value());
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace tovmu
