/*
 * Builds the texts the edit operation shows around loading and saving a data file. The functions
 * keep no state and do no screen or file work: they turn counts, a cause or two file identities
 * into paragraphs, which the caller prints. Singular and plural forms are chosen here, so callers
 * pass plain numbers.
 */
#include "operations/edit_notes.h"

#include "editor/text_buffer.h"

namespace tovmu {
namespace {

// "1 line" or "N lines", followed by the verb's singular or plural form.
std::string Lines(int count, std::string_view singular, std::string_view plural) {
  std::string text = std::to_string(count) + (count == 1 ? " line " : " lines ");
  text += count == 1 ? singular : plural;
  return text;
}

std::string Bytes(off_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

// What happened to the file, from what the load and the save found at its name.
std::string WhatHappened(const std::optional<FileIdentity>& loaded,
                         const std::optional<FileIdentity>& now) {
  // SaveOverOtherWriter asks for no note when the two identities are equal, so an empty one here
  // means that a file has appeared since the load.
  if (!loaded) {
    return "was created by another program";
  }
  if (!now) {
    return "was removed or renamed by another program";
  }
  // Device and inode together identify a file. The same pair means it was written in place;
  // another pair means a different file now stands at the name, as after a rename over the old
  // one.
  bool same_file = loaded->device == now->device && loaded->inode == now->inode;
  return same_file ? "was changed by another program" : "was replaced by another program";
}

}  // namespace

bool NeedsLongFileNote(int line_count) {
  return line_count > kMaxEditorLine - kSpareLines;
}

std::vector<std::string> LongFileNote(std::string_view path, int line_count) {
  const std::string limit = std::to_string(kMaxEditorLine);
  // Goes negative for a file longer than the limit: three lines too many give -3, which reads as
  // no room here and becomes the count of lines past the limit below.
  const int room = kMaxEditorLine - line_count;
  std::string first = std::string(path) + " holds " + std::to_string(line_count) +
                      " lines; the editor holds at most " + limit + ", so there is ";
  if (room <= 0) {
    first += "no room for new lines.";
  } else {
    first += "room for " + std::to_string(room) + (room == 1 ? " new line" : " new lines") +
             ", not " + std::to_string(kSpareLines) + ".";
  }
  // A file that fills the editor exactly has room 0 and hides no line, so the first paragraph is
  // enough.
  if (room >= 0) {
    return {first};
  }
  const int past = -room;
  std::string second =
      past == 1 ? "The 1 line past line " + limit +
                      " is not shown; it is kept and saved as it is, after the others,"
                : "The " + std::to_string(past) + " lines past line " + limit +
                      " are not shown; they are kept and saved as they are, after the others,";
  second += " and the index cannot be built until the file is shortened to " + limit + " lines.";
  return {first, second};
}

// A count of zero adds no paragraph, so an empty result tells Save that there is nothing to show.
std::vector<std::string> SavedFormNote(const SavedFormChanges& changes) {
  std::vector<std::string> note;
  if (changes.cut > 0) {
    const std::string longer = "longer than " + std::to_string(kSavedLineLength) + " characters";
    note.push_back(
        Lines(changes.cut, "was " + longer + " and was cut", "were " + longer + " and were cut"));
  }
  if (changes.left_out > 0) {
    note.push_back(Lines(changes.left_out, "began with ten blanks and was left out",
                         "began with ten blanks and were left out"));
  }
  if (changes.blanked > 0) {
    note.push_back(
        Lines(changes.blanked,
              "held a line-end or end-of-file code, which the data file keeps as a "
              "blank",
              "held line-end or end-of-file codes, which the data file keeps as blanks"));
  }
  return note;
}

std::vector<std::string> FailedSaveNote(std::string_view cause) {
  // The promise that the editor opens again is kept by the loop in edit_database, which runs the
  // editor anew when Save returns false.
  return {"The data file could not be saved, so it was left as it was:", std::string(cause),
          "The edits are kept. After a key the editor opens again: free the space or mend the "
          "cause, then leave the editor to save again."};
}

std::vector<std::string> EditLockedNote(std::string_view path, pid_t holder) {
  std::string who = "another copy of TOVMU";
  // A holder of zero or less names no single process, so the number is left out.
  if (holder > 0) {
    who += " (process " + std::to_string(holder) + ")";
  }
  return {std::string(path) + " is being edited by " + who + ", so it was left as it was.",
          "Try again when that edit has finished."};
}

std::vector<std::string> ChangedFileNote(std::string_view path,
                                         const std::optional<FileIdentity>& loaded,
                                         const std::optional<FileIdentity>& now) {
  std::string first =
      std::string(path) + " " + WhatHappened(loaded, now) + " while it was being edited";
  // Sizes can be set side by side only when a file was there both times. They may be equal, since
  // a replaced file can differ by its inode alone.
  if (loaded && now) {
    first += ": it held " + Bytes(loaded->size) + " when it was loaded and holds " +
             Bytes(now->size) + " now";
  }
  first += ". Nothing has been written yet.";
  // This wording must match the question SaveOverOtherWriter asks next: it offers going back to
  // the editor, so N is the answer that saves over the file.
  return {first,
          "Saving now would throw away what that program wrote. Answer N to save the edited "
          "text over it anyway; otherwise the editor opens again with the edits kept."};
}

}  // namespace tovmu
