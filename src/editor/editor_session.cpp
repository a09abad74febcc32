#include "editor/editor_session.h"

#include <chrono>
#include <optional>
#include <utility>

#include "editor/field_keys.h"
#include "editor/key_dispatch.h"
#include "editor/line_text.h"
#include "editor/typing_cursor.h"
#include "platform/text_screen.h"
#include "support/screen_region.h"

namespace tovmu {
namespace {

constexpr int kWindowTop = kStatusRow + 1;
constexpr int kWindowLeft = 1;
// The window: every row under the status line, the screen's full width.
constexpr int kWindowRows = TextScreen::kRows - kWindowTop + 1;
constexpr int kWindowCols = TextScreen::kColumns;
constexpr int kHighlight = 0x70;        // black on light grey
constexpr int kHighlightOnGrey = 0x07;  // light grey on black, when the text is 0x70 itself

}  // namespace

EditorSession::EditorSession(DirectVideo& video, Console& console, LineArray& lines,
                             EditorParams& params, std::string_view file_name, FreeSpaceGauge gauge)
    : state_(video, console, lines, params), file_name_(file_name), gauge_(std::move(gauge)) {
  if (!gauge_) {
    // The default gauge holds a reference to the console, so the console must outlive the session.
    gauge_ = [&console] { return console.free_string_space(); };
  }
}

void EditorSession::start() {
  EditorParams& p = state_.params;
  if (state_.buffer.capacity() < 1) {
    ended_ = true;
    return;
  }
  if (p.tabWidth < 1) {
    p.tabWidth = 1;
  }
  // Any negative value is insert mode and any positive one overtype, so that Ins, which
  // changes the sign, always switches between the two.
  state_.typing_mode = p.insertState > 0 ? kOvertypeMode : kInsertMode;
  state_.lowest_text_code = kFirstTextCode;
  p.cursorLine = 1;
  p.cursorCol = 1;

  state_.cursor_base_line = CursorBaseLine(MonitorType(state_.video));
  state_.console.show_cursor(false);
  SetUnderlineCursor(state_.console, state_.cursor_base_line);

  p.windowTop = kWindowTop;
  p.windowLeft = kWindowLeft;
  p.windowRows = kWindowRows;
  p.windowCols = kWindowCols;

  saved_rows_ = VideoInfo(state_.video).rows;
  saved_screen_.resize(
      static_cast<std::size_t>(RegionCells(1, 1, saved_rows_, TextScreen::kColumns)));
  SaveRegion(state_.video, 1, 1, saved_rows_, TextScreen::kColumns, saved_screen_);

  if (p.firstCol < 1) {
    p.firstCol = 1;
  }
  if (p.topLine < 1) {
    p.topLine = 1;
  }
  state_.window.KeepCursorVisible();
  state_.buffer.count_lines_in_use();
  state_.highlight_attribute = (p.textAttr & 0xFF) == kHighlight ? kHighlightOnGrey : kHighlight;
  state_.window.request_redraw();
  SetCursorShape(state_.console, state_.cursor_base_line, state_.insert_mode());
  state_.status.draw_fixed_texts(file_name_, state_.insert_mode());
  state_.key_line = p.cursorLine;
  schedule_ = KeepSchedule(state_.buffer.changes());
  end_of_step();
}

bool EditorSession::step(Key key) {
  if (ended_) {
    return false;
  }
  state_.window.place_cursor();
  state_.key_line = state_.params.cursorLine;
  // A message stands until the next key.
  if (state_.status.message_shown()) {
    state_.status.redraw_fixed_texts(state_.insert_mode());
  }
  state_.history.begin_key(UndoRunOf(state_, key), cursor_place(), key.paste);
  if (DispatchKey(state_, key) == KeyOutcome::kEndEdit) {
    EndEdit();
    return false;
  }
  if (!key.extended()) {
    memory_check();
  }
  end_of_step();
  state_.history.end_key(cursor_place(), state_.line_dirty);
  return true;
}

namespace {

// Bracketed paste is on while the editor reads its keys, and off again however the call ends.
class BracketedPaste {
 public:
  explicit BracketedPaste(Console& console) : console_(console) {
    console_.set_bracketed_paste(true);
  }
  ~BracketedPaste() { console_.set_bracketed_paste(false); }
  BracketedPaste(const BracketedPaste&) = delete;
  BracketedPaste& operator=(const BracketedPaste&) = delete;

 private:
  Console& console_;
};

}  // namespace

void EditorSession::run() {
  start();
  BracketedPaste paste(state_.console);
  try {
    while (!ended_) {
      step(next_key());
    }
  } catch (...) {
    // The run ends here without Esc (a hangup or a signal, noticed while a key was awaited):
    // the text goes to the copy first, with no screen needed.
    schedule_.observe(state_.buffer.changes(), state_.console.now());
    if (keeper_ && schedule_.unkept()) {
      keeper_();
    }
    throw;
  }
}

Key EditorSession::next_key() {
  Console& console = state_.console;
  // A paste is typed into the text as its characters, Tabs and Enters (key_decoder.h).
  const KeyReading reading{.alt_keys_in_use = kEditorAltKeys, .takes_pastes = true};
  while (keeper_) {
    schedule_.observe(state_.buffer.changes(), console.now());
    std::optional<KeepSchedule::Time> due = schedule_.due_in(console.now());
    if (!due) {
      break;
    }
    if (due->count() > 0) {
      if (std::optional<Key> key =
              console.wait_key_for(std::chrono::ceil<std::chrono::milliseconds>(*due), reading)) {
        return *key;
      }
      continue;
    }
    if (console.key_waiting()) {
      break;  // the keys go on: the copy waits for the first moment none is waiting
    }
    keep_now();
  }
  return console.wait_key(reading);
}

void EditorSession::keep_now() {
  schedule_.kept();
  std::string message = keeper_();
  if (!message.empty() && !ended_) {
    state_.status.show_message(message);
    state_.window.place_cursor();
  }
}

void EditorSession::end_of_step() {
  EditorParams& p = state_.params;
  // Trailing blanks go when the cursor leaves a line changed in place.
  if (p.cursorLine != state_.key_line && state_.line_dirty) {
    state_.history.begin_trim();
    if (state_.buffer.line(state_.key_line).ends_with(' ')) {
      TrimTrailingBlanks(state_.buffer.edit_line(state_.key_line));
    }
    state_.line_dirty = false;
  }
  if (state_.window.redraw_requested()) {
    state_.window.redraw_window();
  }
  ShowFieldsOfStep(state_);
  state_.window.place_cursor();
  state_.status.show_position(p.cursorLine, p.cursorCol);
}

CursorPlace EditorSession::cursor_place() const {
  return {state_.params.cursorLine, state_.params.cursorCol};
}

void EditorSession::memory_check() {
  if (gauge_() < kLowStringSpace) {
    state_.console.beep();
  }
}

void EditorSession::EndEdit() {
  // The caller asks whether to save only after this: until it has the answer, the copy holds
  // the text as it is now.
  schedule_.observe(state_.buffer.changes(), state_.console.now());
  if (keeper_ && schedule_.unkept()) {
    keep_now();
  }
  RestoreRegion(state_.video, 1, 1, saved_rows_, TextScreen::kColumns, saved_screen_);
  saved_screen_ = {};
  SetUnderlineCursor(state_.console, state_.cursor_base_line);
  state_.console.show_cursor(true);
  state_.params.insertState = static_cast<std::int16_t>(state_.typing_mode);
  ended_ = true;
}

}  // namespace tovmu
