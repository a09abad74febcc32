#include "platform/terminal_display.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/cell_insert.h"
#include "platform/cp437.h"
#include "platform/cursor_shape.h"
#include "platform/program_end.h"
#include "platform/screen_text.h"
#include "platform/terminal_controls.h"
#include "platform/terminfo_capability.h"

namespace tovmu {
namespace {

using SteadyClock = std::chrono::steady_clock;

// ncurses' own wait for the rest of an escape sequence is a full second; 25 ms still joins
// the bytes of a key (they arrive in one write) and lets a lone Esc through at once.
constexpr int kEscapeDelayMs = static_cast<int>(KeyDecoder::kDefaultEscapeDelay.count());
// Presenting during long work: at most about 60 times a second.
constexpr auto kIdlePresentInterval = std::chrono::milliseconds(16);
// Frames of an animation: at most 60 a second, however fast the program draws them.
constexpr auto kFrameInterval = std::chrono::microseconds(16'667);
// More terminal events than this in one read are left for the next one.
constexpr int kMaxEventsPerRead = 4096;
// Events read ahead of the program (during its frames, pauses and work) and not yet decoded:
// beyond this many, the terminal keeps the rest.
constexpr std::size_t kMaxUnreadEvents = 4096;
// While the program works, the terminal is read at least this often, so that bytes that arrive
// further apart than the Esc delay are read apart.
constexpr auto kInputLookInterval = std::chrono::milliseconds(4);
// Readable input that yields nothing this many times in a row: the terminal has gone.
constexpr int kMaxEmptyWakes = 64;
constexpr std::string_view kTerminalGone = "the terminal has gone away";
// Bracketed paste (the DEC private mode 2004), for descriptions without BE and BD.
constexpr std::string_view kPasteOn = "\033[?2004h";
constexpr std::string_view kPasteOff = "\033[?2004l";

constexpr int kCursorHidden = 0;
constexpr int kCursorNormal = 1;
constexpr int kCursorVeryVisible = 2;
// DECSCUSR shapes; the PC's cursor blinks.
constexpr int kShapeBlinkingBlock = 1;
constexpr int kShapeBlinkingUnderline = 3;

bool LocaleIsUtf8() {
  std::string_view codeset = nl_langinfo(CODESET);
  return codeset == "UTF-8" || codeset == "utf8";
}

// Glyphs need a UTF-8 character type whatever the environment says; Debian always has
// C.UTF-8, and only the character type changes, so messages and sorting keep the user's.
void ChooseLocale() {
  std::setlocale(LC_ALL, "");
  if (LocaleIsUtf8()) {
    return;
  }
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && LocaleIsUtf8()) {
      return;
    }
  }
  throw TerminalUnavailable(ReportLine("no UTF-8 locale is installed (C.UTF-8 is missing)"));
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;  // a terminal that takes nothing more is one we can no longer help
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

attr_t AttributesOf(const TerminalStyle& style) {
  attr_t attributes = A_NORMAL;
  if (style.bold) {
    attributes |= A_BOLD;
  }
  if (style.blink) {
    attributes |= A_BLINK;
  }
  if (style.reverse) {
    attributes |= A_REVERSE;
  }
  return attributes;
}

}  // namespace

void TerminalDisplay::ScreenDeleter::operator()(void* screen) const {
  delscreen(static_cast<SCREEN*>(screen));
}

TerminalDisplay::TerminalDisplay() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    throw TerminalUnavailable(ReportLine("standard input and output must be a terminal"));
  }
  ChooseLocale();
  if (tcgetattr(STDIN_FILENO, &saved_termios_) != 0) {
    throw TerminalUnavailable(ReportLine("cannot read the terminal's settings: ") +
                              std::strerror(errno));
  }
  // Before newterm: ncurses then leaves these signals to us instead of installing its own.
  signals_ = std::make_unique<TerminalSignals>();
  use_extended_names(TRUE);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    const char* term = std::getenv("TERM");
    throw TerminalUnavailable(
        ReportLine(std::string("unknown terminal type '") + (term != nullptr ? term : "") + "'"));
  }
  curses_screen_.reset(screen);
  try {
    set_up();
  } catch (...) {
    endwin();  // all or nothing: the terminal goes back as it was
    curses_screen_.reset();
    throw;
  }
}

void TerminalDisplay::set_up() {
  if (StringCapability("cup") == nullptr) {
    throw TerminalUnavailable(ReportLine("this terminal type cannot place the cursor"));
  }
  raw();
  nonl();
  noecho();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);
  // Rows that moved in screen memory (an editor scrolling its window) move on the terminal
  // too: doupdate's hash of every row finds them whenever the terminal can scroll, and moves
  // a block reaching the bottom row by deleting or inserting lines, any other block inside a
  // scroll region. idlok lets it use insert and delete line for the other blocks as well, on
  // terminals without scroll regions (ansi, sun, the BSD console). scrollok stays off: it
  // would scroll stdscr when the bottom right cell is drawn.
  idlok(stdscr, TRUE);
  if (std::getenv("ESCDELAY") == nullptr) {
    set_escdelay(kEscapeDelayMs);
  }
  decoder_.set_escape_delay(std::chrono::milliseconds(get_escdelay()));
  set_up_colours();
  keymap_ = TerminalKeymap::Resolve();
  has_alternate_screen_ = StringCapability("smcup") != nullptr;
  cursor_shape_set_ = StringCapability("Ss");
  cursor_shape_reset_ = StringCapability("Se");
  const char* paste_on = StringCapability("BE");
  const char* paste_off = StringCapability("BD");
  const bool described = paste_on != nullptr && paste_off != nullptr;
  paste_on_ = described ? std::string(paste_on) : std::string(kPasteOn);
  paste_off_ = described ? std::string(paste_off) : std::string(kPasteOff);
  arm_signal_restore();
  termios output{};
  const bool adds_return = tcgetattr(STDOUT_FILENO, &output) == 0 &&
                           (output.c_oflag & OPOST) != 0 && (output.c_oflag & ONLCR) != 0;
  TerminalControls controls = ReadTerminalControls(depth_, adds_return);
  insert_cell_ = controls.insert_cell;
  if (controls.usable) {
    painter_.emplace(std::move(controls));
    // ncurses takes the screen (alternate screen, keypad mode) with its first refresh; from
    // then on the painter draws.
    wnoutrefresh(stdscr);
    doupdate();
  }
  if (too_small()) {
    show_too_small();
  }
}

TerminalDisplay::~TerminalDisplay() {
  finish(latest_, false);
}

void TerminalDisplay::set_up_colours() {
  if (!has_colors() || start_color() != OK) {
    depth_ = ColourDepth::kMonochrome;
    return;
  }
  if (COLORS >= 16 && COLOR_PAIRS >= PairCount(ColourDepth::kSixteen)) {
    depth_ = ColourDepth::kSixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= PairCount(ColourDepth::kEight)) {
    depth_ = ColourDepth::kEight;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  } else {
    depth_ = ColourDepth::kMonochrome;
    return;
  }
  for (int pair = 1; pair < PairCount(depth_); ++pair) {
    PairColours colours = ColoursOfPair(depth_, pair);
    init_pair(static_cast<short>(pair), static_cast<short>(colours.foreground),
              static_cast<short>(colours.background));
  }
}

// What the crash handlers write when the program cannot restore the terminal itself.
void TerminalDisplay::arm_signal_restore() {
  std::string restore;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    if (const char* value = StringCapability(name)) {
      restore += value;
    }
  }
  if (cursor_shape_reset_ != nullptr) {
    restore += cursor_shape_reset_;
  }
  // Off whether or not the editor had it on when the signal came: a paste must not reach the
  // shell as marked text.
  restore += paste_off_;
  signals_->arm_restore(STDOUT_FILENO, restore, saved_termios_);
}

bool TerminalDisplay::too_small() const {
  return LINES < TextScreen::kRows || COLS < TextScreen::kColumns;
}

void TerminalDisplay::present(const TextScreen& screen) {
  if (finished_) {
    return;
  }
  latest_ = screen;
  have_latest_ = true;
  if (showing_too_small_) {
    return;
  }
  if (painted_valid_ && painted_ == screen) {
    return;
  }
  paint(screen);
}

void TerminalDisplay::present_frame(const TextScreen& screen) {
  if (finished_) {
    return;
  }
  // The terminal is read meanwhile, so that each key's arrival is known when the next read
  // decodes it; a signal is noticed there, at most one interval later.
  read_events_until(last_frame_ + kFrameInterval);
  present(screen);
  last_frame_ = SteadyClock::now();
  last_idle_present_ = last_frame_;
}

void TerminalDisplay::paint(const TextScreen& screen) {
  if (painter_) {
    WriteAll(STDOUT_FILENO, painter_->paint(screen, LINES, COLS));
    painted_ = screen;
    painted_valid_ = true;
    paint_cursor(screen.cursor());
    return;
  }
  if (painted_valid_ && !insert_cell_.empty()) {
    send_cell_inserts(screen);
  }
  const Cell* cells = screen.cells();
  const Cell* shown = painted_.cells();
  for (int index = 0; index < TextScreen::kCells; ++index) {
    if (painted_valid_ && cells[index] == shown[index]) {
      continue;
    }
    TerminalStyle style = StyleOf(CellAttribute(cells[index]), depth_);
    wchar_t glyph[2] = {static_cast<wchar_t>(GlyphOf(CellCharacter(cells[index]))), L'\0'};
    cchar_t cell;
    setcchar(&cell, glyph, AttributesOf(style), static_cast<short>(style.pair), nullptr);
    // The bottom right cell reports an error because the cursor cannot move past it; the
    // cell is drawn all the same.
    mvwadd_wch(stdscr, index / TextScreen::kColumns, index % TextScreen::kColumns, &cell);
  }
  painted_ = screen;
  painted_valid_ = true;
  paint_cursor(screen.cursor());
}

// ncurses would rewrite every cell from the insert to the row's end: it inserts by itself only
// where the row ends in blanks of the terminal's own colours. So the insert is sent here, and
// ncurses' record of the terminal (curscr) is moved the same way, which keeps its comparison,
// and so what it draws next, exact.
void TerminalDisplay::send_cell_inserts(const TextScreen& screen) {
  constexpr int kColumns = TextScreen::kColumns;
  if (RowsMoved(painted_, screen)) {
    return;
  }
  for (int row = 0; row < TextScreen::kRows; ++row) {
    const int offset = row * kColumns;
    std::optional<int> column =
        FindCellInsert(painted_.cells() + offset, screen.cells() + offset, kColumns);
    if (!column) {
      continue;
    }
    cchar_t line[kColumns + 1];
    if (mvwin_wchnstr(curscr, row, 0, line, kColumns) == ERR) {
      continue;
    }
    // Writing the record back stops at a cell without a character; such a row is left to
    // ncurses.
    bool complete = true;
    for (int k = 0; k < kColumns; ++k) {
      wchar_t text[CCHARW_MAX + 1];
      attr_t attributes = 0;
      short pair = 0;
      complete = complete && getcchar(&line[k], text, &attributes, &pair, nullptr) != ERR &&
                 text[0] != L'\0';
    }
    if (!complete) {
      continue;
    }
    // The cursor to the cell first: doupdate() moves it there and sends everything ncurses
    // holds, so the control reaches the terminal after it and at that cell. Nothing else is
    // pending, since the cells of this screen are handed to ncurses only afterwards.
    wmove(stdscr, row, *column);
    wnoutrefresh(stdscr);
    doupdate();
    WriteAll(STDOUT_FILENO, insert_cell_);
    // The row as the terminal now shows it. The inserted blank's colours depend on the
    // terminal (back-colour erase or not), so the record holds a cell that matches no cell
    // ever drawn (dim is never used): ncurses draws the new cell over it in any case.
    std::copy_backward(line + *column, line + kColumns - 1, line + kColumns);
    const wchar_t blank[] = L" ";
    setcchar(&line[*column], blank, A_DIM, 0, nullptr);
    int cursor_row = 0;
    int cursor_column = 0;
    getyx(curscr, cursor_row, cursor_column);
    mvwadd_wchnstr(curscr, row, 0, line, kColumns);
    wmove(curscr, cursor_row, cursor_column);
  }
}

void TerminalDisplay::paint_cursor(const CursorState& cursor) {
  bool block = IsBlockCursor(cursor);
  int wanted = kCursorHidden;
  if (cursor.visible) {
    // Without DECSCUSR the terminal's "very visible" cursor is the nearest thing to a block.
    wanted = (block && cursor_shape_set_ == nullptr) ? kCursorVeryVisible : kCursorNormal;
  }
  if (!painter_) {
    wmove(stdscr, cursor.row - 1, cursor.column - 1);
  }
  if (wanted != curses_cursor_) {
    curs_set(wanted);
    curses_cursor_ = wanted;
  }
  if (!painter_) {
    wnoutrefresh(stdscr);
    doupdate();
  }
  int shape = block ? kShapeBlinkingBlock : kShapeBlinkingUnderline;
  if (cursor.visible && cursor_shape_set_ != nullptr && shape != cursor_shape_) {
    // After doupdate() ncurses has flushed its own output, so these bytes come after it.
    WriteAll(STDOUT_FILENO, tiparm(cursor_shape_set_, shape));
    cursor_shape_ = shape;
  }
}

void TerminalDisplay::hand_over_to_curses() {
  painted_valid_ = false;
  if (painter_) {
    WriteAll(STDOUT_FILENO, painter_->hand_over());
    clearok(curscr, TRUE);
  }
}

void TerminalDisplay::show_too_small() {
  showing_too_small_ = true;
  hand_over_to_curses();
  char size[80];
  std::snprintf(size, sizeof size, "This terminal is %d x %d: please enlarge it.", COLS, LINES);
  const char* message[] = {"TOVMU needs a terminal of at least 80 x 25.", size,
                           "Or press F1 to quit."};
  // The way out is offered only when F1 does quit (the program has armed the trap).
  int rows = quit_offered_ ? 3 : 2;
  werase(stdscr);
  for (int row = 0; row < rows && row < LINES; ++row) {
    mvwaddnstr(stdscr, row, 0, message[row], COLS);
  }
  curs_set(kCursorHidden);
  curses_cursor_ = kCursorHidden;
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalDisplay::handle_resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  // Whatever the terminal did to its contents while resizing, draw everything again.
  hand_over_to_curses();
  clearok(curscr, TRUE);
  if (too_small()) {
    show_too_small();
    return;
  }
  showing_too_small_ = false;
  werase(stdscr);
  if (have_latest_) {
    paint(latest_);
  } else {
    wnoutrefresh(stdscr);
    doupdate();
  }
}

void TerminalDisplay::handle_signals() {
  TerminalSignals::Events events = signals_->take_events();
  if (events.end_signal != 0) {
    throw ProgramEnd(
        exit_status::kSignalBase + events.end_signal, false,
        ReportLine(std::string("ended by signal SIG") + sigabbrev_np(events.end_signal)));
  }
  if (events.resized) {
    handle_resize();
  }
}

TerminalDisplay::Drained TerminalDisplay::drain_input(Keyboard& keyboard) {
  read_waiting_events();
  std::vector<Key> decoded;
  Drained drained;
  for (; drained.events < kMaxEventsPerRead && !unread_.empty(); ++drained.events) {
    TerminalEvent event = unread_.front();
    unread_.pop_front();
    if (event.kind == KEY_CODE_YES) {
      if (event.input == KEY_RESIZE) {
        handle_resize();
      } else if (std::optional<Key> key = keymap_.find(static_cast<int>(event.input))) {
        decoder_.feed_key(*key, decoded, event.arrived);
      } else {
        feed_unnamed_key(static_cast<int>(event.input), decoded, event.arrived);
      }
      continue;
    }
    decoder_.feed_char(static_cast<char32_t>(event.input), decoded, event.arrived);
  }
  if (unread_.empty()) {
    // ncurses gives an Esc only after its own wait for the rest of an escape sequence, so an
    // Esc with nothing read after it had nothing behind it within the delay.
    decoder_.end_of_input(decoded);
  }
  if (showing_too_small_) {
    // Typed blind, so dropped; all but the quit key, which quits here as anywhere else. (Ctrl-C
    // and Ctrl-\ are keys under raw mode, here as everywhere in the program.)
    if (keyboard.quit_trap_armed() &&
        std::find(decoded.begin(), decoded.end(), keys::kF1) != decoded.end()) {
      keyboard.push(keys::kF1);
    }
    return drained;
  }
  for (Key key : decoded) {
    keyboard.push(key);
  }
  drained.keys = static_cast<int>(decoded.size());
  return drained;
}

void TerminalDisplay::feed_unnamed_key(int code, std::vector<Key>& decoded,
                                       SteadyClock::time_point arrived) {
  char* bound = keybound(code, 0);
  if (bound == nullptr || bound[0] != '\033') {
    // Nothing to read it by: dropped; an Esc before it stays an Esc rather than joining the
    // next character as Alt.
    std::free(bound);
    decoder_.end_of_input(decoded);
    return;
  }
  for (const char* byte = bound; *byte != '\0'; ++byte) {
    decoder_.feed_char(static_cast<unsigned char>(*byte), decoded, arrived);
  }
  std::free(bound);
}

int TerminalDisplay::read_waiting_events() {
  wtimeout(stdscr, 0);
  int read = 0;
  while (unread_.size() < kMaxUnreadEvents) {
    // Stamped before the read: ncurses may wait up to the Esc delay inside it for the rest of
    // an escape sequence, and the byte it returns was there when the wait began.
    SteadyClock::time_point arrived = SteadyClock::now();
    wint_t input = 0;
    int kind = wget_wch(stdscr, &input);
    if (kind == ERR) {
      break;
    }
    unread_.push_back(TerminalEvent{kind, input, arrived});
    ++read;
  }
  last_input_look_ = SteadyClock::now();
  return read;
}

void TerminalDisplay::read_events_until(SteadyClock::time_point deadline) {
  for (;;) {
    read_waiting_events();
    SteadyClock::time_point now = SteadyClock::now();
    if (now >= deadline) {
      return;
    }
    if (unread_.size() >= kMaxUnreadEvents) {
      break;  // the rest stays in the terminal for the next read
    }
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
    timespec wait{static_cast<time_t>(left.count() / 1'000'000'000),
                  static_cast<long>(left.count() % 1'000'000'000)};
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = ppoll(&input, 1, &wait, nullptr);
    if (ready < 0 && errno == EINTR) {
      continue;  // a signal: the next read_input notices it
    }
    if (ready <= 0) {
      return;  // the time is up
    }
    int waiting = 0;
    if ((input.revents & POLLIN) == 0 ||
        (ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0)) {
      break;  // a terminal that has gone: read_input reports it
    }
  }
  std::this_thread::sleep_until(deadline);
}

TerminalDisplay::Wake TerminalDisplay::wait_readable(SteadyClock::time_point deadline) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_->wake_fd(), POLLIN, 0}};
  int timeout_ms = -1;
  if (deadline != SteadyClock::time_point::max()) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    timeout_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
  }
  if (poll(fds, 2, timeout_ms) <= 0) {
    return Wake::kNoInput;  // time-out, or a signal whose wake byte the next look finds
  }
  if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    throw ProgramEnd(exit_status::kFailure, false, ReportLine(kTerminalGone));
  }
  if ((fds[0].revents & POLLIN) == 0) {
    return Wake::kNoInput;
  }
  // Bytes that decode to nothing (a terminal that does not send UTF-8) are input all the same.
  int waiting = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0) {
    return Wake::kNothingThere;
  }
  return Wake::kBytes;
}

void TerminalDisplay::read_input(Keyboard& keyboard, std::chrono::milliseconds timeout) {
  if (finished_) {
    return;
  }
  if (keyboard.quit_trap_armed() != quit_offered_) {
    quit_offered_ = keyboard.quit_trap_armed();
    if (showing_too_small_) {
      show_too_small();
    }
  }
  SteadyClock::time_point deadline =
      timeout.count() < 0 ? SteadyClock::time_point::max() : SteadyClock::now() + timeout;
  Wake wake = Wake::kNoInput;
  for (;;) {
    // Input first: keys that were waiting when the terminal grew were typed at the "too
    // small" message and are dropped with the rest.
    Drained drained = drain_input(keyboard);
    handle_signals();
    if (wake != Wake::kNoInput) {
      // A terminal at end of file stays readable and gives nothing, for ever.
      bool nothing = wake == Wake::kNothingThere && drained.events == 0;
      empty_wakes_ = nothing ? empty_wakes_ + 1 : 0;
      if (empty_wakes_ >= kMaxEmptyWakes) {
        throw ProgramEnd(exit_status::kFailure, false, ReportLine(kTerminalGone));
      }
    }
    if (showing_too_small_) {
      if (keyboard.quit_pending()) {
        return;  // F1: the machine's next check ends the run
      }
      wake = unread_.empty() ? wait_readable(SteadyClock::time_point::max()) : Wake::kNoInput;
      continue;
    }
    if (drained.keys > 0 || SteadyClock::now() >= deadline) {
      return;
    }
    if (!unread_.empty()) {
      wake = Wake::kNoInput;  // read earlier and not decoded yet: no wait for the terminal
      continue;
    }
    wake = wait_readable(deadline);
  }
}

void TerminalDisplay::idle_step(const TextScreen& screen, Keyboard& keyboard) {
  if (TerminalSignals::end_signal() == 0) {
    SteadyClock::time_point now = SteadyClock::now();
    if (now - last_idle_present_ < kIdlePresentInterval) {
      if (!finished_ && now - last_input_look_ >= kInputLookInterval) {
        read_waiting_events();
      }
      return;
    }
    last_idle_present_ = now;
  }
  present(screen);
  if (showing_too_small_ && !keyboard.quit_trap_armed()) {
    // Nothing but a resize could end a hold before the program arms the quit trap (its first
    // steps), or after a quit has disarmed it (the quit's own steps): the work goes on unseen
    // to the next wait for a key, which holds it with F1 offered.
    drain_input(keyboard);
    handle_signals();
    return;
  }
  // While the terminal is too small this waits for it to grow, or for F1.
  read_input(keyboard, std::chrono::milliseconds(0));
}

void TerminalDisplay::pause(std::chrono::nanoseconds duration) {
  if (finished_) {
    return;
  }
  read_events_until(SteadyClock::now() + duration);
}

void TerminalDisplay::set_bracketed_paste(bool on) {
  if (finished_ || on == paste_brackets_) {
    return;
  }
  paste_brackets_ = on;
  WriteAll(STDOUT_FILENO, on ? paste_on_ : paste_off_);
}

void TerminalDisplay::beep() {
  if (!finished_) {
    ::beep();
  }
}

void TerminalDisplay::finish(const TextScreen& screen, bool keep_screen) {
  if (finished_) {
    return;
  }
  // The final screen was never shown where the terminal is too small for it (F1 at the
  // message ends the program too).
  bool final_screen_shown = !showing_too_small_;
  if (!has_alternate_screen_) {
    if (final_screen_shown) {
      // Such a terminal goes on showing what was painted last: make that the final screen,
      // whether it keeps a message or was cleared by the quit.
      present(screen);
    } else {
      // The "too small" message means nothing once the program has ended.
      werase(stdscr);
      wnoutrefresh(stdscr);
      doupdate();
    }
  }
  if (paste_brackets_) {
    WriteAll(STDOUT_FILENO, paste_off_);
    paste_brackets_ = false;
  }
  if (painter_) {
    // ncurses believes its own attributes are on; its end then puts the cursor at the bottom
    // by an absolute move, whatever it believes about it.
    WriteAll(STDOUT_FILENO, painter_->hand_over());
  }
  finished_ = true;
  signals_->disarm_restore();
  if (cursor_shape_ >= 0 && cursor_shape_reset_ != nullptr) {
    WriteAll(STDOUT_FILENO, cursor_shape_reset_);
  }
  endwin();
  curses_screen_.reset();
  if (keep_screen && (has_alternate_screen_ || !final_screen_shown)) {
    std::string text;
    for (const std::string& line : ScreenLines(screen)) {
      text += line;
      text += '\n';
    }
    WriteAll(STDOUT_FILENO, text);
  }
  signals_.reset();
}

}  // namespace tovmu
