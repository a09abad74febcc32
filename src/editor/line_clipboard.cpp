#include "editor/line_clipboard.h"

#include <utility>

namespace tovmu {

void LineClipboard::take(std::string line, Gathering how, std::uint64_t key, CursorPlace at,
                         CursorPlace left_at) {
  if (!continues(how, key, at)) {
    lines_.clear();
  }
  lines_.push_back(std::move(line));
  how_ = how;
  last_key_ = key;
  left_at_ = left_at;
}

}  // namespace tovmu
