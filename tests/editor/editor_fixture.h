// An editor call on the headless machine for the editor's tests: a line array loaded with
// given lines, the parameter record as the edit operation fills it, and a session whose steps
// the test drives key by key, reading the lines, the record and the screen in between. A key
// scripted on the display before a step is what a peek during that step sees (a held arrow);
// with nothing scripted, the keyboard is empty.
#pragma once

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor_params.h"
#include "editor/editor_session.h"
#include "editor/field_layout.h"
#include "harness/headless_machine.h"
#include "platform/key.h"
#include "shell/console.h"
#include "support/direct_video.h"
#include "support/line_array.h"

namespace tovmu::testing {

// Terminal input arriving at a time on the headless display's clock.
struct Arrival {
  std::chrono::milliseconds at;
  std::u32string characters;
};

struct EditorFixture {
  // `capacity` lines, the first ones holding `text`; the record as the edit operation sets it
  // before its first call.
  explicit EditorFixture(std::vector<std::string> text = {}, int capacity = 120, bool colour = true)
      : machine(colour), lines(capacity) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      lines[static_cast<int>(k) + 1] = std::move(text[k]);
    }
    params.windowRows = 24;
    params.windowCols = 79;
    params.tabWidth = 4;
    params.textAttr = colour ? 0x17 : 0x07;
  }

  // The start of the call, through its first end of step.
  EditorSession& start() {
    session = std::make_unique<EditorSession>(video, console, lines, params, file_name,
                                              [this] { return free_space; });
    session->set_fields(fields);
    session->start();
    return *session;
  }

  // Input arriving as given, decoded as the terminal display decodes it when the editor next
  // reads the keyboard.
  void arrive(const std::vector<Arrival>& arrivals) {
    for (const Arrival& arrival : arrivals) {
      machine.display().arrive(arrival.at, arrival.characters);
    }
  }
  // A whole call, reading its own keys: true when an Esc ended it, false when the input ran out
  // first.
  bool run() {
    session = std::make_unique<EditorSession>(video, console, lines, params, file_name,
                                              [this] { return free_space; });
    session->set_fields(fields);
    try {
      session->run();
    } catch (const ScriptExhausted&) {
      return false;
    }
    return true;
  }

  // One step per key; false once a key has ended the call.
  bool keys(std::initializer_list<Key> sequence) {
    bool going = true;
    for (Key key : sequence) {
      going = session->step(key);
    }
    return going;
  }
  void type(std::string_view text) {
    for (char c : text) {
      session->step(Key::Char(static_cast<std::uint8_t>(c)));
    }
  }
  // The cursor to a line and column without a key (the window follows), as if moved there.
  void put_cursor(int line, int column) {
    EditorState& state = session->state();
    params.cursorLine = static_cast<std::int16_t>(line);
    params.cursorCol = static_cast<std::int16_t>(column);
    state.key_line = line;
    state.window.KeepCursorVisible();
    state.window.redraw_window();
    state.window.place_cursor();
    state.status.show_position(line, column);
  }
  // Alt-R with the two texts and then `answers`, one key each (E is Esc).
  void replace(std::string_view find, std::string_view with, std::string_view answers) {
    machine.type(find).press(keys::kEnter).type(with).press(keys::kEnter);
    for (char answer : answers) {
      machine.press(answer == 'E' ? keys::kEsc : Key::Char(static_cast<std::uint8_t>(answer)));
    }
    keys({keys::kAltR});
  }
  bool insert_mode() const { return session->state().insert_mode(); }

  std::string_view line(int k) const { return lines[k]; }
  int cursor_line() const { return params.cursorLine; }
  int cursor_col() const { return params.cursorCol; }

  HeadlessMachine machine;
  DirectVideo video{machine.machine()};
  Console console{machine.machine()};
  LineArray lines;
  EditorParams params;
  std::string file_name = "STOCK.TXT";
  std::size_t free_space = std::size_t{1} << 30;
  // The database's fields; none, as in the edit of a file without a layout, unless set.
  FieldLayout fields;
  std::unique_ptr<EditorSession> session;
};

// Lines "line 1", "line 2", ... "line `count`".
inline std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> text;
  for (int k = 1; k <= count; ++k) {
    text.push_back("line " + std::to_string(k));
  }
  return text;
}

// Lines 1 .. `count` of the fixture's array, as they stand.
inline std::vector<std::string> Lines(const EditorFixture& f, int count) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) {
    lines.emplace_back(f.line(k));
  }
  return lines;
}

}  // namespace tovmu::testing
