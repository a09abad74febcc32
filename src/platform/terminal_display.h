// The display on a real terminal, through ncursesw: presents the screen memory as Unicode
// glyphs in the terminal's colours, decodes the terminal's keys into BIOS keys, and gives the
// terminal back as it found it on every way out. ncurses takes the terminal, reads its keys and
// gives it back; the screen painter (screen_painter.h) draws the screen memory wherever the
// terminal has the controls it needs (terminal_controls.h), ncurses' own refresh elsewhere. The
// pure parts live beside it: glyphs in cp437.h, colours in colour_map.h, keys in key_decoder.h
// and terminal_keymap.h, signals in terminal_signals.h.
#pragma once

#include <termios.h>

#include <chrono>
#include <cwchar>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/colour_map.h"
#include "platform/display.h"
#include "platform/key_decoder.h"
#include "platform/screen_painter.h"
#include "platform/terminal_keymap.h"
#include "platform/terminal_signals.h"

namespace tovmu {

// The terminal could not be taken over; what() says why, in words for the operator.
class TerminalUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TerminalDisplay final : public Display {
 public:
  // Takes the terminal on standard input and output, or throws TerminalUnavailable and leaves
  // it untouched.
  TerminalDisplay();
  // Gives the terminal back unless finish() already has.
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void present(const TextScreen& screen) override;
  // Presents at once, unless the previous frame went out less than a frame interval (1/60 s)
  // ago: then it waits out the rest of the interval first, reading the terminal meanwhile
  // (keys typed during an animation keep their arrival times), so that every frame is shown for
  // at least that long and an animation takes its time on any machine. A frame also counts as
  // the latest lazy present, so idle_step does not show a half-drawn next frame.
  void present_frame(const TextScreen& screen) override;
  // Blocks in the terminal read (no CPU) until input, a resize or a signal. While the terminal
  // is smaller than 80 x 25 it waits for it to grow, whatever the timeout, and drops the keys
  // typed meanwhile, except F1 while the keyboard's quit trap is armed: that one goes into the
  // keyboard (a pending quit) and the call returns, so that F1 quits there as everywhere else.
  // A SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the run with ProgramEnd.
  void read_input(Keyboard& keyboard, std::chrono::milliseconds timeout) override;
  // While the terminal is too small, holds the work as read_input does, but only while the
  // quit trap is armed, so that F1 can end the hold.
  // Between its lazy presents it also reads what the terminal has waiting, every few
  // milliseconds, so that keys typed during long work keep their arrival times.
  void idle_step(const TextScreen& screen, Keyboard& keyboard) override;
  // Reads the terminal as bytes arrive until the time is up; the next read decodes them.
  void pause(std::chrono::nanoseconds duration) override;
  void beep() override;
  bool has_colour() const override { return depth_ != ColourDepth::kMonochrome; }
  // Sends the terminal's bracketed-paste switch (terminfo BE and BD, else the DEC private
  // mode 2004, which terminals without it ignore); finish() and the crash handlers switch it
  // off again.
  void set_bracketed_paste(bool on) override;

  // Gives the terminal back. With `keep_screen` the screen's text is printed on the normal
  // screen afterwards, since leaving the alternate screen hides what the program showed last
  // (and a terminal too small for it never showed it).
  void finish(const TextScreen& screen, bool keep_screen);

 private:
  // The modes, colours, keys and restore bytes, once ncurses has the terminal.
  void set_up();
  void set_up_colours();
  void arm_signal_restore();
  void paint(const TextScreen& screen);
  // Before ncurses draws (a message, a resize): the painter lets go of the terminal, and
  // ncurses, whose picture of the screen is old, draws everything afresh.
  void hand_over_to_curses();
  // Rows where a cell was put in and the rest moved right (cell_insert.h) are moved on the
  // terminal with its insert-character control before ncurses draws what still differs.
  void send_cell_inserts(const TextScreen& screen);
  void paint_cursor(const CursorState& cursor);
  void show_too_small();
  void handle_resize();
  void handle_signals();
  struct Drained {
    int events = 0;  // what the terminal delivered: characters, keys, resizes
    int keys = 0;    // BIOS keys that came of it
  };
  // Takes everything waiting, without blocking, and decodes it with what was read before.
  Drained drain_input(Keyboard& keyboard);
  // A named key the key map has no BIOS key for, fed to the decoder as the bytes it came as:
  // it is read as the sequence it is and dropped, together with the rest of a mouse report
  // (ncurses names only a report's first bytes, terminfo kmous).
  void feed_unnamed_key(int code, std::vector<Key>& decoded,
                        std::chrono::steady_clock::time_point arrived);

  // The input side's reading ahead: what ncurses delivered, with the moment it was read, kept
  // until the next drain decodes it (by then the program may have worked on for a while).
  struct TerminalEvent {
    int kind = 0;  // OK for a character, KEY_CODE_YES for a named key
    wint_t input = 0;
    std::chrono::steady_clock::time_point arrived;
  };
  // Reads every event waiting in the terminal, without blocking; returns how many.
  int read_waiting_events();
  // Reads events as they arrive until `deadline`, then returns: the frames' and pauses' wait.
  void read_events_until(std::chrono::steady_clock::time_point deadline);
  enum class Wake {
    kNoInput,      // time-out or signal
    kBytes,        // bytes to read, whether or not they decode to anything
    kNothingThere  // readable with nothing to read: a terminal at its end
  };
  // Waits until `deadline` (max(): without limit) for input or a signal.
  Wake wait_readable(std::chrono::steady_clock::time_point deadline);
  bool too_small() const;

  std::unique_ptr<TerminalSignals> signals_;
  struct ScreenDeleter {
    void operator()(void* screen) const;
  };
  std::unique_ptr<void, ScreenDeleter> curses_screen_;
  termios saved_termios_{};
  TerminalKeymap keymap_;
  KeyDecoder decoder_;
  std::deque<TerminalEvent> unread_;  // read, not yet decoded
  std::chrono::steady_clock::time_point last_input_look_{};
  ColourDepth depth_ = ColourDepth::kMonochrome;
  bool has_alternate_screen_ = false;
  const char* cursor_shape_set_ = nullptr;    // terminfo Ss (DECSCUSR), or null
  const char* cursor_shape_reset_ = nullptr;  // terminfo Se, or null
  std::string insert_cell_;  // the control that inserts one cell at the cursor, or empty
  // Draws the screen where the terminal has the controls it needs; elsewhere ncurses does.
  std::optional<ScreenPainter> painter_;
  std::string paste_on_;  // bracketed paste on and off
  std::string paste_off_;
  bool paste_brackets_ = false;  // switched on and not off since

  TextScreen latest_;         // what the program last asked to show
  bool have_latest_ = false;  // present() has been called at least once
  TextScreen painted_;        // what the terminal shows of it
  bool painted_valid_ = false;
  int curses_cursor_ = -1;  // the last curs_set() value
  int cursor_shape_ = -1;   // the last DECSCUSR shape sent
  bool showing_too_small_ = false;
  bool quit_offered_ = false;  // the quit trap was armed at the last read: F1 quits
  int empty_wakes_ = 0;        // wakes with nothing to read, in a row: a vanished terminal
  std::chrono::steady_clock::time_point last_idle_present_{};
  std::chrono::steady_clock::time_point last_frame_{};  // when present_frame() last presented
  bool finished_ = false;
};

}  // namespace tovmu
