#include "editor/field_splice.h"

#include <algorithm>
#include <cassert>

namespace tovmu {
namespace {

// The bytes of the change that come out of the line: none past its end, none past the field's.
std::size_t RemovedBytes(std::string_view line, std::size_t end, std::size_t at,
                         std::size_t removed) {
  return at >= line.size() ? 0 : std::min({removed, line.size() - at, end - at});
}

}  // namespace

bool FieldHasRoom(std::string_view line, int last, std::size_t at, std::size_t removed,
                  std::size_t inserted) {
  const auto end = static_cast<std::size_t>(last);  // one past the field's last byte
  removed = RemovedBytes(line, end, at, removed);
  if (inserted <= removed) {
    return true;
  }
  const std::size_t grow = inserted - removed;
  if (at + removed + grow > end) {
    return false;
  }
  // The field's last `grow` columns, as far as the line has them, must be blanks.
  const std::size_t taken_end = std::min(end, line.size());
  for (std::size_t k = end - grow; k < taken_end; ++k) {
    if (line[k] != ' ') {
      return false;
    }
  }
  return true;
}

bool SpliceInField(std::string& line, int first, int last, std::size_t at, std::size_t removed,
                   std::string_view inserted) {
  const auto end = static_cast<std::size_t>(last);
  assert(first >= 1 && at >= static_cast<std::size_t>(first - 1) && at < end &&
         "the change begins inside the field");
  static_cast<void>(first);
  if (!FieldHasRoom(line, last, at, removed, inserted.size())) {
    return false;
  }
  removed = RemovedBytes(line, end, at, removed);
  if (inserted.size() > removed) {
    const std::size_t taken = end - (inserted.size() - removed);
    if (line.size() > taken) {
      line.erase(taken, std::min(end, line.size()) - taken);
    }
    if (line.size() < at) {
      line.resize(at, ' ');
    }
    line.replace(at, removed, inserted);
    return true;
  }
  if (at > line.size()) {
    return true;  // nothing to remove and nothing to put in past the line's end
  }
  const std::size_t shrink = removed - inserted.size();
  const bool text_after = line.size() > end;
  line.replace(at, removed, inserted);
  if (text_after && shrink > 0) {
    line.insert(end - shrink, shrink, ' ');
  }
  return true;
}

}  // namespace tovmu
