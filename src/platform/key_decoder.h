// Turns what the terminal delivers, already split by ncurses into characters and named keys,
// into BIOS keys. The state it holds:
// - an Esc followed within the Esc delay by a letter or digit is Alt with that key, marked as
//   a burst (key.h), since Esc typed just before the character arrives the same way; an Esc
//   whose next byte came later than the delay, or with nothing behind it, is Esc;
// - an Esc followed within the delay by "[" or "O" begins a control sequence (CSI, SS3), read
//   to its final byte as one key, and a mouse report with the bytes behind it. A sequence that
//   the key map did not name (focus reports, terminal replies, mouse reports, keys the PC has
//   no form for) gives no key at all: it is never Esc and its bytes are never typed, but for
//   the xterm form of Alt-Right and Alt-Left, which the decoder knows itself. A
//   sequence broken off by a late byte or a byte no sequence holds is dropped just the same;
//   that byte is read afresh. "Esc O" with nothing behind it is Alt-O;
// - a bracketed paste (the sequences 200~ and 201~ around it) gives its text as pasted keys
//   (key.h) of one paste number: characters, Tab, and Enter for each line end (CR, LF or
//   CR LF); no other control code, sequence or named key of a paste gives a key. A paste whose
//   end never comes ends when its bytes stop for kPasteGap.
// Which named key a terminal's escape sequence stands for is the key map's
// (terminal_keymap.h); when each byte arrived is the display's to note.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/key.h"

namespace tovmu {

class KeyDecoder {
 public:
  // When the display read a byte from the terminal; input fed without a time arrived together.
  using Time = std::chrono::steady_clock::time_point;
  // The terminal display's wait for the rest of an escape sequence (ncurses' ESCDELAY).
  static constexpr std::chrono::milliseconds kDefaultEscapeDelay{25};
  // A paste's bytes come in a stream; a pause this long inside one means its end was lost,
  // and what follows is typed again.
  static constexpr std::chrono::milliseconds kPasteGap{1000};

  explicit KeyDecoder(std::chrono::milliseconds escape_delay = kDefaultEscapeDelay)
      : escape_delay_(escape_delay) {}
  void set_escape_delay(std::chrono::milliseconds delay) { escape_delay_ = delay; }
  std::chrono::milliseconds escape_delay() const { return escape_delay_; }

  // A typed character (Unicode; control characters as their codes).
  void feed_char(char32_t character, std::vector<Key>& out, Time arrived = {});
  // A key that the key map has already named.
  void feed_key(Key key, std::vector<Key>& out, Time arrived = {});
  // Nothing more is waiting: an Esc still held is the Esc key, an "Esc O" Alt-O. A sequence
  // begun stays open for its rest, which a terminal may write apart.
  void end_of_input(std::vector<Key>& out);
  // When the last byte of an Esc or a sequence still open arrived, if one is: what follows
  // within the Esc delay belongs to it.
  std::optional<Time> held_escape() const;
  // Whether a bracketed paste has begun and not ended.
  bool in_paste() const { return in_paste_; }

 private:
  enum class State : std::uint8_t {
    kGround,
    kEscape,    // an Esc, waiting for what follows it
    kEscapeO,   // Esc O: the start of SS3, or Alt-O when nothing follows in time
    kCsi,       // Esc [ and the parameter and intermediate bytes so far
    kSs3,       // Esc O and parameter bytes
    kTrailing,  // bytes after a final byte: an X10 mouse report's three, a Linux F-key's one
  };

  void decode_char(char32_t character, std::vector<Key>& out, Time arrived);
  void escape_then(char32_t character, std::vector<Key>& out, Time arrived);
  void sequence_byte(char32_t character, std::vector<Key>& out, Time arrived);
  void sequence_complete(char32_t final_byte, std::vector<Key>& out);
  void release_escape(std::vector<Key>& out);
  void pasted(Key key, std::vector<Key>& out);
  void paste_char(char32_t character, std::vector<Key>& out);

  std::chrono::milliseconds escape_delay_;
  State state_ = State::kGround;
  Time escape_arrived_{};   // the last byte of the Esc or sequence held
  std::string parameters_;  // of the CSI being read, as far as a paste's markers need them
  bool intermediates_ = false;
  int trailing_left_ = 0;
  bool in_paste_ = false;
  bool paste_after_cr_ = false;  // the last byte of the paste was a CR: an LF joins it
  std::uint8_t paste_number_ = 0;
  Time paste_last_{};
};

// The BIOS key of Alt with a letter (either case) or digit, Esc then Tab as Shift-Tab (the
// Linux console's back-tab); nothing for other characters.
std::optional<Key> AltKeyOf(char32_t character);

}  // namespace tovmu
