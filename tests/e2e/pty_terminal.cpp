/*
 * Runs a program as the child on one end of a pty and plays the terminal at the other end. Bytes
 * read from the master go into libvterm, whose callbacks record cursor and modes and send its
 * replies back to the program. Output moves only inside pump(), which the waits call, so screen
 * queries show the state as of the last wait. The slave end stays open here too, which keeps
 * settings and queued input readable after the program has ended.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tovmu::e2e {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Call it straight after the failing call, since the message is built from errno.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PtyTerminal::PtyTerminal(const std::vector<std::string>& argv, PtyOptions options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    Fail("openpty");
  }
  // Taken before fork, so the program cannot have changed the modes yet.
  tcgetattr(slave_, &initial_termios_);

  // Everything the child needs is built before fork: after it only async-signal-safe calls.
  std::vector<std::string> environment = {"TERM=" + options.term, "PATH=/usr/bin:/bin"};
  if (const char* home = std::getenv("HOME")) {
    environment.push_back(std::string("HOME=") + home);
  }
  // These come last, and glibc's getenv() returns the first match, so a second TERM entry here
  // would not replace options.term.
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> child_argv;
  child_argv.reserve(argv.size() + 1);
  for (const std::string& word : argv) {
    child_argv.push_back(const_cast<char*>(word.c_str()));
  }
  // execve() finds the end of each array by its null pointer. The pointers refer to strings in
  // argv and environment, which must stay unchanged until the fork.
  child_argv.push_back(nullptr);
  std::vector<char*> child_environment;
  child_environment.reserve(environment.size() + 1);
  for (const std::string& entry : environment) {
    child_environment.push_back(const_cast<char*>(entry.c_str()));
  }
  child_environment.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) {
    Fail("fork");
  }
  if (pid_ == 0) {
    // With the child's copy gone, closing the master in hang_up() can really hang up the line.
    close(master_);
    // Starts a new session with the slave as controlling terminal and as stdin, stdout and stderr.
    // SIGWINCH and SIGHUP from the terminal depend on this.
    if (login_tty(slave_) != 0) {
      _exit(126);
    }
    execve(child_argv[0], child_argv.data(), child_environment.data());
    // Reached only when execve() fails. _exit() skips the exit handlers and stdio buffers
    // inherited from the test process; wait_exit() then reports 127.
    _exit(127);
  }
  // pump() reads until nothing is left; on a blocking descriptor its last read would hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  vterm_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &PtyTerminal::OnOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  callbacks_.movecursor = &PtyTerminal::OnMoveCursor;
  callbacks_.settermprop = &PtyTerminal::OnTermProp;
  // libvterm keeps both pointers, so the table is a member and the object must stay at its
  // address.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Without this libvterm keeps no second buffer, and a program's switch to the alternate screen
  // has no effect.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  // A stored status means the child has been reaped and its pid may belong to another process, so
  // no signal may go out.
  if (!exit_status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  vterm_free(vterm_);
  if (master_ >= 0) {
    close(master_);
  }
  close(slave_);
}

void PtyTerminal::OnOutput(const char* bytes, std::size_t length, void* user) {
  // The emulator's answers to the program's queries (cursor position, device attributes).
  auto* self = static_cast<PtyTerminal*>(user);
  self->send(std::string_view(bytes, length));
}

// Positions count from 0 here; the public accessors add 1.
int PtyTerminal::OnMoveCursor(VTermPos position, VTermPos, int visible, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  self->cursor_ = position;
  self->cursor_visible_ = visible != 0;
  return 1;
}

int PtyTerminal::OnTermProp(VTermProp property, VTermValue* value, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (property == VTERM_PROP_ALTSCREEN) {
    self->alternate_screen_ = value->boolean != 0;
  } else if (property == VTERM_PROP_CURSORVISIBLE) {
    self->cursor_visible_ = value->boolean != 0;
  } else if (property == VTERM_PROP_CURSORSHAPE) {
    self->cursor_shape_ = value->number;
  }
  return 1;
}

void PtyTerminal::hang_up() {
  // poll() passes over a negative descriptor and read() fails on it, so the waits go on
  // working for wait_exit().
  close(master_);
  master_ = -1;
}

// A partial write drops the accepted bytes and goes round again. A full pty buffer waits for room;
// other errors, such as a closed master, silently discard the rest.
void PtyTerminal::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd fd = {master_, POLLOUT, 0};
      poll(&fd, 1, 100);
      continue;
    }
    if (written <= 0) {
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The encoded bytes come back through OnOutput() and so reach send(). The encoding follows modes
// the program has set, such as application cursor keys.
void PtyTerminal::send_key(VTermKey key, VTermModifier modifiers) {
  vterm_keyboard_key(vterm_, key, modifiers);
}

void PtyTerminal::send_char(char32_t character, VTermModifier modifiers) {
  vterm_keyboard_unichar(vterm_, static_cast<std::uint32_t>(character), modifiers);
}

bool PtyTerminal::pump(milliseconds wait) {
  pollfd fd = {master_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) {
    return false;
  }
  bool got = false;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) {
      break;
    }
    got = true;
    bytes_received_ += static_cast<std::size_t>(n);
    output_.append(buffer, static_cast<std::size_t>(n));
    vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
  }
  vterm_screen_flush_damage(screen_);
  return got;
}

// The condition is tested before the time, so a time-out of 0 is a single check of what has
// already been fed.
bool PtyTerminal::wait_until(const std::function<bool()>& condition, milliseconds timeout) {
  SteadyClock::time_point deadline = SteadyClock::now() + timeout;
  for (;;) {
    if (condition()) {
      return true;
    }
    auto left = std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) {
      return false;
    }
    // Short slices, because a condition may depend on things that bring no output, such as the
    // program's exit or its state in /proc.
    pump(std::min(left, milliseconds(20)));
  }
}

bool PtyTerminal::wait_for_text(int row_number, int column, std::string_view utf8,
                                milliseconds timeout) {
  int length = 0;
  for (char c : utf8) {
    // Counts code points by skipping UTF-8 continuation bytes: ß is C3 9F, where C3 adds 1 and 9F
    // adds 0, so two bytes take one column.
    length += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return wait_until([&] { return text(row_number, column, length) == utf8; }, timeout);
}

void PtyTerminal::settle(milliseconds quiet, milliseconds limit) {
  SteadyClock::time_point deadline = SteadyClock::now() + limit;
  while (SteadyClock::now() < deadline && pump(quiet)) {
  }
}

std::string PtyTerminal::text(int row_number, int column, int length) const {
  return CellText(screen_, row_number, column, length);
}

std::string PtyTerminal::row(int row_number) const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  std::string line = text(row_number, 1, columns);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

CellColours PtyTerminal::colours(int row_number, int column) const {
  return CellColoursAt(screen_, row_number, column);
}

std::string PtyTerminal::output_since(std::size_t offset) const {
  std::string shown;
  for (std::size_t i = std::min(offset, output_.size()); i < output_.size(); ++i) {
    auto byte = static_cast<unsigned char>(output_[i]);
    // Escape becomes \x1B; bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

std::size_t PtyTerminal::unread_input() const {
  int waiting = 0;
  // In canonical mode Linux counts only completed lines; a lone key shows up here once the program
  // has left that mode.
  if (ioctl(slave_, FIONREAD, &waiting) != 0) {
    return 0;
  }
  return static_cast<std::size_t>(waiting);
}

void PtyTerminal::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The emulator changes first, so the redraw that SIGWINCH sets off lands on a screen of the new
  // size.
  vterm_set_size(vterm_, rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends the program SIGWINCH
}

void PtyTerminal::signal(int signal_number) {
  kill(pid_, signal_number);
}

std::optional<int> PtyTerminal::wait_exit(milliseconds timeout) {
  wait_until(
      [&] {
        // A child can be reaped only once, so later calls answer from the stored status.
        if (exit_status_) {
          return true;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) {
          return false;
        }
        // A death by SIGKILL (9) gives 137, the shell's convention.
        exit_status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        return true;
      },
      timeout);
  if (exit_status_) {
    settle(milliseconds(50), milliseconds(1000));  // the last bytes it wrote
  }
  return exit_status_;
}

bool PtyTerminal::sleeping() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The last parenthesis is sought because the name may contain one itself. In "42 (a) b) S 1" the
  // state stands two places after it.
  std::size_t name_end = all.rfind(')');
  // The state follows the command name: R running, S asleep, T stopped, ...
  return name_end != std::string::npos && all.size() > name_end + 2 && all[name_end + 2] == 'S';
}

long PtyTerminal::cpu_ticks() const {
  std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold blanks: state is
  // field 3, utime 14, stime 15.
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) {
      utime = std::stol(field);
    } else if (number == 15) {
      stime = std::stol(field);
    }
  }
  return utime + stime;
}

// Read through the slave held here, so it also works after the program has exited.
termios PtyTerminal::current_termios() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

// Compares the four flag words and the control characters; the line discipline and separate speed
// fields are left out.
bool SameTerminalModes(const termios& before, const termios& after) {
  return before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
         before.c_cflag == after.c_cflag && before.c_lflag == after.c_lflag &&
         std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0;
}

}  // namespace tovmu::e2e
