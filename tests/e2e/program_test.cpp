// The real tovmu on a terminal: start-up screen, frame and menu with their colours, the ends of
// the program and what they leave in the terminal, resizing, signals and idleness.
#include <signal.h>

#include <gtest/gtest.h>

#include <thread>

#include "harness/configuration_fixture.h"
#include "harness/headless_program.h"
#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

constexpr const char* kTitle = "Tovrel Door v4.02ß Maintenance Utility";
constexpr const char* kQuitHint = "Press 'F1' to Quit at Anytime";
constexpr const char* kPressAKey = "Press a key to begin";
constexpr const char* kMenuPrompt = "Select [1-5]? ";

// curses colour numbers of the DOS colours the screens use (16-colour terminals).
constexpr int kCursesBlack = 0;
constexpr int kCursesRed = 1;
constexpr int kCursesBlue = 4;
constexpr int kCursesCyan = 6;
constexpr int kCursesLightGrey = 7;
constexpr int kCursesYellow = 11;
constexpr int kCursesLightCyan = 14;
constexpr int kCursesWhite = 15;

class Program : public ::testing::Test {
 protected:
  Program() {
    scratch_.write("TOVREL.CFG", testing::ConfigurationText(testing::DatabasesNamed({"HARDWARE"})));
  }

  PtyTerminal& start(PtyOptions options = {}) {
    terminal_ = std::make_unique<PtyTerminal>(std::vector<std::string>{TOVMU_BINARY, config_path()},
                                              std::move(options));
    return *terminal_;
  }

  // Starts the program and goes past "Press a key to begin" to the main menu.
  PtyTerminal& start_at_menu(PtyOptions options = {}) {
    PtyTerminal& terminal = start(std::move(options));
    EXPECT_TRUE(terminal.wait_for_text(12, 27, kPressAKey)) << terminal.row(12);
    terminal.send(" ");
    EXPECT_TRUE(terminal.wait_for_text(11, 10, kMenuPrompt)) << terminal.row(11);
    terminal.settle();
    return terminal;
  }

  std::string config_path() const { return (scratch_.path() / "TOVREL.CFG").string(); }
  std::string config() const { return scratch_.read("TOVREL.CFG"); }

  testing::ScratchDirectory scratch_;
  std::unique_ptr<PtyTerminal> terminal_;
};

void ExpectColours(const PtyTerminal& terminal, int row, int column, int foreground,
                   int background) {
  CellColours colours = terminal.colours(row, column);
  EXPECT_EQ(colours.foreground, foreground) << "row " << row << " column " << column;
  EXPECT_EQ(colours.background, background) << "row " << row << " column " << column;
}

TEST_F(Program, StartScreenFrameAndMenuInTheirColours) {
  PtyTerminal& terminal = start();
  ASSERT_TRUE(terminal.wait_for_text(12, 27, kPressAKey)) << terminal.row(12);
  EXPECT_EQ(terminal.row(12), std::string(26, ' ') + kPressAKey);
  ExpectColours(terminal, 12, 27, kCursesLightCyan, kCursesBlue);
  ExpectColours(terminal, 12, 26, kCursesLightGrey, kCursesBlack);  // the start-up colours

  terminal.send("x");
  ASSERT_TRUE(terminal.wait_for_text(11, 10, kMenuPrompt)) << terminal.row(11);
  terminal.settle();
  EXPECT_EQ(terminal.row(1), std::string(12, ' ') + kTitle);
  ExpectColours(terminal, 1, 13, kCursesYellow, kCursesRed);
  ExpectColours(terminal, 1, 50, kCursesYellow, kCursesRed);  // the ß and around it
  ExpectColours(terminal, 1, 12, kCursesLightCyan, kCursesBlue);
  EXPECT_EQ(terminal.row(2), std::string(24, ' ') + kQuitHint);
  ExpectColours(terminal, 2, 25, kCursesWhite, kCursesCyan);
  ExpectColours(terminal, 2, 80, kCursesLightCyan, kCursesBlue);
  EXPECT_EQ(terminal.row(5), "         [1] Reindex an Existing Database (Text file)");
  EXPECT_EQ(terminal.row(9), "         [5] Quit - Exit Program");
  ExpectColours(terminal, 5, 10, kCursesLightCyan, kCursesBlue);
  EXPECT_EQ(terminal.cursor_row(), 11);
  EXPECT_EQ(terminal.cursor_column(), 24);
}

TEST_F(Program, PressAKeyToBeginWaitsForAKey) {
  PtyTerminal& terminal = start();
  ASSERT_TRUE(terminal.wait_for_text(12, 27, kPressAKey));
  EXPECT_FALSE(terminal.wait_exit(milliseconds(500)).has_value());
  EXPECT_EQ(terminal.row(1), "");
  EXPECT_TRUE(terminal.wait_for_text(12, 27, kPressAKey, milliseconds(0)));
}

TEST_F(Program, QuitFromTheMenuClearsTheScreenAndGivesTheTerminalBack) {
  struct Case {
    const char* name;
    const char* term;
    const char* keys;
  };
  const Case kCases[] = {
      {"choice 5", "xterm-256color", "5\r"},
      {"F1", "xterm-256color", "\x1BOP"},
      // No alternate screen to leave: the cleared screen itself must reach the terminal.
      {"F1 on the Linux console", "linux", "\x1B[[A"},
  };
  for (const Case& c : kCases) {
    std::string before = config();
    PtyOptions options;
    options.term = c.term;
    PtyTerminal& terminal = start_at_menu(options);
    terminal.send(c.keys);
    EXPECT_EQ(terminal.wait_exit(), 0) << c.name;
    ExpectTerminalRestored(terminal);
    EXPECT_EQ(FindRow(terminal, std::string(12, ' ') + kTitle), 0)
        << c.name << ": the program's screen is still shown";
    EXPECT_EQ(FindRow(terminal, "         [1] Reindex an Existing Database (Text file)"), 0)
        << c.name;
    EXPECT_EQ(config(), before) << c.name;
  }
}

// The usage message must still be readable at the shell prompt.
TEST_F(Program, UsageMessageStaysVisibleAfterTheEnd) {
  terminal_ = std::make_unique<PtyTerminal>(std::vector<std::string>{TOVMU_BINARY});
  std::optional<int> status = terminal_->wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  ExpectTerminalRestored(*terminal_);
  int row = FindRow(
      *terminal_, "         You MUST include the path/name of the Tovrel config file when running");
  ASSERT_NE(row, 0);
  EXPECT_EQ(terminal_->row(row + 1), "");
  EXPECT_EQ(terminal_->row(row + 2), "         `tovmu.exe'.  Example: TOVMU tovrel1.cfg");
}

TEST_F(Program, EndingSignalsGiveTheTerminalBack) {
  // The first three end the run at its next step; a crash signal restores from the handler.
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGSEGV}) {
    std::string before = config();
    PtyTerminal& terminal = start_at_menu();
    terminal.signal(signal_number);
    EXPECT_EQ(terminal.wait_exit(), 128 + signal_number) << strsignal(signal_number);
    ExpectTerminalRestored(terminal);
    EXPECT_EQ(config(), before);
  }
}

TEST_F(Program, IdleAtTheMenuUsesNoCpuAndSendsNothing) {
  PtyTerminal& terminal = start_at_menu();
  long ticks = terminal.cpu_ticks();
  std::size_t bytes = terminal.bytes_received();
  std::this_thread::sleep_for(milliseconds(1000));
  terminal.settle(milliseconds(50));
  EXPECT_LE(terminal.cpu_ticks() - ticks, 2);  // clock ticks of 10 ms: 2 is noise
  EXPECT_EQ(terminal.bytes_received(), bytes);
}

TEST_F(Program, TooSmallTerminalWaitsForItToGrowAndDropsTheKeysTypedMeanwhile) {
  struct Case {
    const char* name;
    bool read_before_it_grows;  // otherwise the key and the resize reach the program together
  };
  constexpr Case kCases[] = {
      {"key read while too small", true},
      {"key still unread when the terminal grows", false},
  };
  for (const Case& c : kCases) {
    PtyOptions options;
    options.rows = 20;
    options.columns = 70;
    PtyTerminal& terminal = start(options);
    ASSERT_TRUE(terminal.wait_for_text(1, 1, "TOVMU needs a terminal of at least 80 x 25."))
        << terminal.row(1);
    EXPECT_TRUE(terminal.wait_for_text(2, 1, "This terminal is 70 x 20: please enlarge it."))
        << terminal.row(2);
    // Held, once it waits for input, while the key crosses the pty: what the program finds
    // then depends neither on how soon the kernel moves the byte across nor on where a
    // busy program happened to be.
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.sleeping(); })) << c.name;
    terminal.signal(SIGSTOP);
    terminal.send("x");
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.unread_input() > 0; })) << c.name;
    if (c.read_before_it_grows) {
      terminal.signal(SIGCONT);
      ASSERT_TRUE(terminal.wait_until([&] { return terminal.unread_input() == 0; })) << c.name;
      terminal.settle();
      terminal.resize(25, 80);
    } else {
      terminal.resize(25, 80);
      terminal.signal(SIGCONT);
    }
    ASSERT_TRUE(terminal.wait_for_text(12, 27, kPressAKey)) << c.name << ": " << terminal.row(1);
    terminal.settle();
    EXPECT_EQ(terminal.row(1), "") << c.name << ": the key typed while too small was taken";
    EXPECT_EQ(terminal.row(2), "") << c.name;
  }
}

// A terminal that cannot grow (80 x 24 is a common size) still has a way out: F1, as
// everywhere. The other keys an operator tries there (Ctrl-C, Ctrl-\, Esc) are keys like any
// other under raw mode and are dropped with the rest.
TEST_F(Program, F1QuitsAtTheTooSmallMessage) {
  struct Case {
    const char* name;
    const char* term;
    const char* f1;
    bool from_the_menu;  // made too small at the menu; otherwise started too small
  };
  const Case kCases[] = {
      {"started at 80 x 24", "xterm-256color", "\x1BOP", false},
      {"made 80 x 24 at the menu", "xterm-256color", "\x1BOP", true},
      // No alternate screen: the message itself must go at the end.
      {"Linux console started at 80 x 24", "linux", "\x1B[[A", false},
  };
  for (const Case& c : kCases) {
    std::string before = config();
    PtyOptions options;
    options.term = c.term;
    if (!c.from_the_menu) {
      options.rows = 24;
    }
    PtyTerminal& terminal = c.from_the_menu ? start_at_menu(options) : start(options);
    if (c.from_the_menu) {
      terminal.resize(24, 80);
    }
    ASSERT_TRUE(terminal.wait_for_text(3, 1, "Or press F1 to quit.")) << c.name;
    EXPECT_EQ(terminal.row(1), "TOVMU needs a terminal of at least 80 x 25.") << c.name;
    EXPECT_EQ(terminal.row(2), "This terminal is 80 x 24: please enlarge it.") << c.name;
    terminal.send("\x03\x1C\x1B");
    EXPECT_FALSE(terminal.wait_exit(milliseconds(300)).has_value())
        << c.name << ": Ctrl-C, Ctrl-\\ or Esc ended the program";
    terminal.send(c.f1);
    EXPECT_EQ(terminal.wait_exit(), 0) << c.name;
    ExpectTerminalRestored(terminal);
    EXPECT_EQ(FindRow(terminal, "TOVMU needs a terminal of at least 80 x 25.", 24), 0)
        << c.name << ": the message is still shown";
    EXPECT_EQ(config(), before) << c.name;
  }
}

TEST_F(Program, ResizeAtTheMenuRedrawsEverything) {
  PtyTerminal& terminal = start_at_menu();
  terminal.resize(24, 80);
  ASSERT_TRUE(terminal.wait_for_text(1, 1, "TOVMU needs a terminal of at least 80 x 25."));
  terminal.resize(30, 100);
  ASSERT_TRUE(terminal.wait_for_text(1, 13, kTitle)) << terminal.row(1);
  terminal.settle();
  EXPECT_EQ(terminal.text(11, 10, 14), kMenuPrompt);
  ExpectColours(terminal, 1, 13, kCursesYellow, kCursesRed);
  terminal.send("5\r");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

// Each kind of terminal shows the frame in its own colour model and gives the terminal back.
TEST_F(Program, FrameUnderEachTerminalType) {
  struct Case {
    const char* term;
    int title_foreground;
    bool title_bold;
    bool title_reverse;
  };
  constexpr Case kCases[] = {
      {"xterm-256color", kCursesYellow, false, false},
      {"tmux-256color", kCursesYellow, false, false},
      {"screen", kCursesYellow - 8, true, false},  // 8 colours: bright by bold
      {"linux", kCursesYellow - 8, true, false},
      {"vt100", -1, true, true},  // no colour: reverse video for a coloured background
  };
  for (const Case& c : kCases) {
    PtyOptions options;
    options.term = c.term;
    PtyTerminal& terminal = start_at_menu(options);
    EXPECT_EQ(terminal.row(1), std::string(12, ' ') + kTitle) << c.term;
    CellColours title = terminal.colours(1, 13);
    EXPECT_EQ(title.foreground, c.title_foreground) << c.term;
    EXPECT_EQ(title.background, c.title_foreground < 0 ? -1 : kCursesRed) << c.term;
    EXPECT_EQ(title.bold, c.title_bold) << c.term;
    EXPECT_EQ(title.reverse, c.title_reverse) << c.term;
    terminal.send(c.term == std::string("linux") ? "\x1B[[A" : "\x1BOP");
    EXPECT_EQ(terminal.wait_exit(), 0) << c.term;
    EXPECT_TRUE(terminal.cursor_visible()) << c.term;
    EXPECT_TRUE(SameTerminalModes(terminal.initial_termios(), terminal.current_termios()))
        << c.term;
  }
}

}  // namespace
}  // namespace tovmu::e2e
