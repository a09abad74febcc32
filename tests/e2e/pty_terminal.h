// A real binary on a pseudo-terminal with libvterm as the terminal at the other end: keys go
// in as the bytes a terminal sends, the program's output is fed to libvterm, and tests read
// the emulated screen's cells, colours, modes and cursor back. Everything is polled with
// time-outs, so a program that hangs fails its test instead of stopping the suite.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vterm_cells.h"

namespace tovmu::e2e {

using std::chrono::milliseconds;
constexpr milliseconds kDefaultTimeout{5000};

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  // Further environment entries ("NAME=value"). The child gets TERM, PATH and HOME and these
  // only: no locale and no ESCDELAY from the caller's environment.
  std::vector<std::string> environment;
};

class PtyTerminal {
 public:
  // Starts `argv` (argv[0] is the program's path) on a fresh pty of the given size.
  explicit PtyTerminal(const std::vector<std::string>& argv, PtyOptions options = {});
  // Kills the program if it still runs.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Input: raw bytes, or a key as libvterm's xterm encoding sends it.
  void send(std::string_view bytes);
  void send_key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  void send_char(char32_t character, VTermModifier modifiers = VTERM_MOD_NONE);

  // Output: feeds what the program sent to the emulator until `condition` holds (true) or
  // the time-out passes (false).
  bool wait_until(const std::function<bool()>& condition, milliseconds timeout = kDefaultTimeout);
  bool wait_for_text(int row, int column, std::string_view utf8,
                     milliseconds timeout = kDefaultTimeout);
  // Feeds output until none has arrived for `quiet` (or `limit` has passed).
  void settle(milliseconds quiet = milliseconds(150), milliseconds limit = kDefaultTimeout);

  // The emulated screen, rows and columns from 1.
  std::string row(int row) const;  // UTF-8, trailing blanks cut
  std::string text(int row, int column, int length) const;
  CellColours colours(int row, int column) const;
  int cursor_row() const { return cursor_.row + 1; }
  int cursor_column() const { return cursor_.col + 1; }
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate_screen() const { return alternate_screen_; }
  // VTERM_PROP_CURSORSHAPE_BLOCK or _UNDERLINE, as the program last set it (DECSCUSR).
  int cursor_shape() const { return cursor_shape_; }

  // Every byte the program has sent so far; the difference of two readings is what it sent
  // in between (for example to measure how much a screen update costs).
  std::size_t bytes_received() const { return bytes_received_; }
  // The bytes themselves, for tests that look at what an update sent.
  const std::string& output() const { return output_; }
  // The bytes themselves from `offset` (a bytes_received() reading) on, control characters
  // shown as \xNN, for the message of a failing test.
  std::string output_since(std::size_t offset) const;

  // Bytes that have reached the program's side of the pty and that it has not read yet. The
  // kernel moves written bytes across a little later, so right after send() this may be 0.
  std::size_t unread_input() const;

  // The program.
  pid_t pid() const { return pid_; }
  void resize(int rows, int columns);
  void signal(int signal_number);
  // Closes the terminal's side of the pty, as a terminal window closed or a line dropped: the
  // program's terminal is hung up. Nothing more can be sent or seen afterwards.
  void hang_up();
  // Its exit status (128 + the signal when a signal ended it), or nothing within the time-out.
  std::optional<int> wait_exit(milliseconds timeout = kDefaultTimeout);
  // CPU time (user + system) the program has used so far, in clock ticks.
  long cpu_ticks() const;
  // Whether the program is asleep, waiting in a system call (for input, when it is idle).
  bool sleeping() const;
  // The pty's settings as the program sees them; taken once before the program starts too.
  termios current_termios() const;
  const termios& initial_termios() const { return initial_termios_; }

 private:
  // Reads what is waiting (up to `wait` for the first byte); whether anything came.
  bool pump(milliseconds wait);
  static void OnOutput(const char* bytes, std::size_t length, void* user);
  static int OnMoveCursor(VTermPos position, VTermPos old_position, int visible, void* user);
  static int OnTermProp(VTermProp property, VTermValue* value, void* user);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exit_status_;
  termios initial_termios_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  VTermPos cursor_{0, 0};
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  std::size_t bytes_received_ = 0;
  std::string output_;  // everything received, for output_since()
};

// Whether the settings a program must give back are as they were.
bool SameTerminalModes(const termios& before, const termios& after);

}  // namespace tovmu::e2e
