#include "editor/edit_text.h"

#include <utility>

#include "editor/editor_session.h"

namespace tovmu {

// The five arguments of the editor's contract, the two services it draws and reads keys through,
// the keeper and the fields: each is needed, and none belongs with another.
// NOLINTNEXTLINE(readability-function-size)
void EditText(DirectVideo& video, Console& console, LineArray& lines, std::string& key_text,
              int& action, EditorParams& params, const std::string& file_name, EditKeeper keeper,
              FieldLayout fields) {
  // Action 0 is the only one: set up, then edit until Esc.
  static_cast<void>(action);
  EditorSession session(video, console, lines, params, file_name);
  session.set_keeper(std::move(keeper));
  session.set_fields(std::move(fields));
  session.run();
  key_text.assign(1, '\x1b');
}

}  // namespace tovmu
