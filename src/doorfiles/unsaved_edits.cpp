#include "doorfiles/unsaved_edits.h"

#include "doorfiles/recovery_copy.h"
#include "files/edit_lock.h"

namespace tovmu {
namespace {

std::optional<std::string> CopyTimeOf(const std::string& data_file) {
  CopyReading found = ReadRecoveryCopy(data_file, true);
  if (found.finding == CopyFinding::kFound && CopyBelongsTo(found.copy.origin, data_file)) {
    return CopyTimeText(found.copy.origin.copied);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> UnsavedEditTime(std::string_view database_name) {
  return CopyTimeOf(DataFileName(database_name));
}

std::optional<std::string> UnsavedEditTime(const DerivedSetNames& names) {
  return CopyTimeOf(names.data_file);
}

std::vector<UnsavedEdit> UnsavedEditsOf(const Catalogue& catalogue) {
  std::vector<UnsavedEdit> edits;
  for (int i = 1; i <= catalogue.database_count; ++i) {
    const std::string& name = catalogue.entry(i).database_name;
    const std::string data_file = DataFileName(name);
    std::optional<std::string> time = CopyTimeOf(data_file);
    // Another copy of the program editing the file right now keeps its copy as it goes: that
    // edit is not left, and its operator is still at it.
    EditLock lock;
    if (time && lock.try_lock(data_file) != EditLock::Attempt::kHeldByAnother) {
      edits.push_back({name, *time});
    }
  }
  return edits;
}

std::string UnsavedEditVerdict(std::string_view copy_time) {
  return "unsaved edit (recovery copy of " + std::string(copy_time) + ")";
}

std::string UnsavedEditsNote(const std::vector<UnsavedEdit>& edits) {
  if (edits.empty()) {
    return {};
  }
  std::string note = edits.size() == 1 ? "An unsaved edit is kept in a recovery copy for "
                                       : "Unsaved edits are kept in recovery copies for ";
  for (std::size_t i = 0; i < edits.size(); ++i) {
    if (i > 0) {
      note += i + 1 == edits.size() ? " and " : ", ";
    }
    note += edits[i].database_name + " (" + edits[i].copy_time + ")";
  }
  note += "; Edit a Database offers ";
  note += edits.size() == 1 ? "it." : "each.";
  return note;
}

}  // namespace tovmu
