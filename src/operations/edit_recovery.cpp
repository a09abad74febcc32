/*
 * Writes a copy of the text during an edit and, at the next edit, offers a copy it finds. One
 * EditCopy runs through all of it: CopyOfEdit fills in the origin, the keeper writes the lines
 * under that origin, and offer_recovery compares it with the found copy's. Its exists flag is set
 * by a successful write or by taking up the found copy, and RemoveEditCopy deletes nothing without
 * it. offer_recovery needs the file's lines already loaded, because it counts differences against
 * them and may replace them.
 */
#include "operations/edit_recovery.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <unordered_map>

#include "platform/key.h"
#include "shell/frame.h"
#include "shell/message_screen.h"
#include "shell/word_wrap.h"
#include "support/string_array.h"

namespace tovmu {
namespace {

// Where the question and the notes begin in the work region: the row of the save question.
constexpr int kOfferRow = 7;

// Every line of a text, the array's up to its last line with text, then those held aside.
template <typename Visit>
void ForEachLine(const LineArray& lines, const LinesPastTheEditor& past, Visit visit) {
  // Elements count from 1; an array without capacity has no lines and is not searched.
  int capacity = lines.capacity();
  int count = capacity > 0 ? LastNonEmpty(lines.elements(), capacity, capacity) : 0;
  for (int k = 1; k <= count; ++k) {
    visit(lines[k]);
  }
  std::string_view rest = past.text;
  // A newline ends a line and does not begin another: "a", newline, newline, "b", newline gives
  // "a", an empty line and "b", with no fourth line.
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    visit(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
}

RecoveryAnswer AskAboutCopy(Session& session, const std::string& path, const CopyReading& found,
                            int differing, bool file_changed) {
  Console& console = session.console;
  clear_work_region(session);
  console.locate(kOfferRow, 1);
  print_wrapped(console, "Recovery copy of an unsaved edit of " + path + ", written " +
                             CopyTimeText(found.copy.origin.copied) + ".");
  print_wrapped(console, "It differs from the file in " + std::to_string(differing) +
                             (differing == 1 ? " line; " : " lines; ") +
                             (file_changed ? "the file has changed on disk since."
                                           : "the file has not changed since."));
  console.print_line();
  print_wrapped(console,
                "R = edit the copy   D = delete it, edit the file   Esc = back to the menu");
  // Other keys only beep, so a mistyped key can neither delete the copy nor leave the question.
  for (;;) {
    Key key = console.wait_key();
    if (key == keys::kEsc) {
      return RecoveryAnswer::kBackToMenu;
    }
    if (key == Key::Char('R') || key == Key::Char('r')) {
      return RecoveryAnswer::kOpenCopy;
    }
    if (key == Key::Char('D') || key == Key::Char('d')) {
      return RecoveryAnswer::kOpenFile;
    }
    console.beep();
  }
}

}  // namespace

EditCopy CopyOfEdit(const Session& session, std::string_view database_name, const std::string& path,
                    const std::optional<FileIdentity>& loaded) {
  EditCopy copy;
  RecoveryOrigin& origin = copy.origin;
  SetDirectoryOf(path, origin);
  origin.configuration = session.config_path;
  origin.database_name = database_name;
  origin.loaded = loaded;
  return copy;
}

EditKeeper KeeperOf(EditCopy& copy, const std::string& path, const LineArray& lines,
                    const LinesPastTheEditor& past) {
  // The lines are captured by reference, so each call writes the text as it stands then.
  // Exceptions become a message too, so that a failed copy does not break off the edit.
  return [&copy, &path, &lines, &past]() -> std::string {
    try {
      FileStatus written = WriteRecoveryCopy(path, copy.origin, lines, past);
      // Once set, the flag survives a later failed write: an earlier copy may still be there to
      // remove.
      copy.exists = copy.exists || written.ok();
      return written.ok() ? std::string() : "No recovery copy: " + written.cause;
    } catch (const std::exception& failure) {
      return std::string("No recovery copy: ") + failure.what();
    }
  };
}

bool RemoveEditCopy(EditCopy& copy, const std::string& path) {
  if (!copy.exists) {
    return false;
  }
  // Cleared before the removal, so a second call does nothing and returns false.
  copy.exists = false;
  return RemoveRecoveryCopy(path);
}

int LinesThatDiffer(const LineArray& a, const LinesPastTheEditor& a_past, const LineArray& b,
                    const LinesPastTheEditor& b_past) {
  // The keys are views into the two texts, which must stay unchanged until the count is done.
  std::unordered_map<std::string_view, int> unmatched;  // > 0: more in a, < 0: more in b
  ForEachLine(a, a_past, [&](std::string_view line) { ++unmatched[line]; });
  ForEachLine(b, b_past, [&](std::string_view line) { --unmatched[line]; });
  int only_a = 0;
  int only_b = 0;
  // With x, x, y in a and x, z in b the balances are x +1, y +1 and z -1: two lines only in a, one
  // only in b, so the result is 2. Taking the larger count makes a changed line count once, not
  // twice.
  for (const auto& [line, balance] : unmatched) {
    (balance > 0 ? only_a : only_b) += std::abs(balance);
  }
  return std::max(only_a, only_b);
}

RecoveryAnswer offer_recovery(Session& session, const std::string& path, EditCopy& copy,
                              LineArray& lines, LinesPastTheEditor& past) {
  CopyReading found = ReadRecoveryCopy(path);
  if (found.finding == CopyFinding::kNone) {
    return RecoveryAnswer::kOpenFile;
  }
  if (found.finding == CopyFinding::kRefused) {
    session.console.beep();
    show_message_in_work_region(session, kOfferRow,
                                {found.cause, "It is left as it is, and the file is edited."});
    return RecoveryAnswer::kOpenFile;
  }
  if (!CopyBelongsTo(found.copy.origin, path)) {
    session.console.beep();
    show_message_in_work_region(
        session, kOfferRow,
        {"The recovery copy " + RecoveryCopyPathFor(path) + " was made from " +
             found.copy.origin.data_file +
             " in another place, not from this file; it is not offered.",
         "The file is edited; the copy is replaced once the text changes."});
    return RecoveryAnswer::kOpenFile;
  }
  RecoveredText& text = found.copy.text;
  int differing = LinesThatDiffer(text.lines, text.past_editor, lines, past);
  // Two empty identities are equal, so a file that was missing both times counts as unchanged.
  bool file_changed = !(found.copy.origin.loaded == copy.origin.loaded);
  RecoveryAnswer answer = AskAboutCopy(session, path, found, differing, file_changed);
  if (answer == RecoveryAnswer::kOpenCopy) {
    lines = std::move(text.lines);
    past = std::move(text.past_editor);
    // The copy taken up now belongs to this edit, so RemoveEditCopy will delete it when the edit
    // ends with a save or a discard.
    copy.exists = true;
  } else if (answer == RecoveryAnswer::kOpenFile) {
    RemoveRecoveryCopy(path);
  }
  return answer;
}

}  // namespace tovmu
