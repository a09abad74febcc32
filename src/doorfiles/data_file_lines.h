// A database's data file as the edit operation holds it: loaded into the line array with room
// to grow, and saved back in the form the door reads. The screens around them are the edit
// operation's (operations/edit_database.cpp).
//
// The editor reaches lines 1 .. kMaxEditorLine only, so the array never grows past that line:
// a longer file's further lines are held aside as one text (LinesPastTheEditor), never shown,
// sorted or changed, and saved after the array's lines. Memory therefore stays near the file's
// size: the file's bytes once, no line object per line past the editor's reach, and no padded
// copy of any line.
//
// Saved form, line by line over the whole array, then the lines held aside: each line in the
// form files/saved_line_form.h sets out (blank-padded or cut to kSavedLineLength characters and
// CR LF, line-breaking codes saved as blanks, a line of ten leading blanks left out), which the
// editor's F4 looks for too.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/file_identity.h"
#include "files/saved_line_form.h"
#include "platform/machine.h"
#include "support/line_array.h"

namespace tovmu {

// Spare lines after the loaded ones, the operator's room for new lines.
constexpr int kSpareLines = 100;

// The file's lines after line kMaxEditorLine, in their order, each followed by a line feed
// (which no line read from a file holds).
struct LinesPastTheEditor {
  std::string text;
  int count = 0;
};

enum class LoadOutcome {
  kLoaded,      // the file's lines, then up to kSpareLines empty ones
  kNewFile,     // no such file: kSpareLines - 1 empty lines, and saving creates it
  kUnreadable,  // the file exists but cannot be read whole; the array is left empty
};

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::kLoaded;
  std::string cause;   // for kUnreadable: why, naming the file
  int line_count = 0;  // the lines read from the file, those held aside included
  LinesPastTheEditor past_editor;
  // The file as it was opened (kLoaded); nothing when there was none (kNewFile). The save holds
  // it against DataFileIdentity to see whether another program wrote the file meanwhile.
  std::optional<FileIdentity> identity;
};

// The identity of the file the name means now, found as LoadDataFile finds it; nothing when
// there is none.
std::optional<FileIdentity> DataFileIdentity(std::string_view name);

// Reads the file once (data_file_text.h), sizes the array to its line count + kSpareLines, but
// never past kMaxEditorLine, and fills it with the file's lines, as they are (nothing trimmed,
// no length limit short of kMaxLineBytes, past which the file is unreadable); lines past
// kMaxEditorLine go to the result's past_editor. The array then holds the block the file was
// read into and its lines view their texts there, each until it is changed; the block an earlier
// load left is read into again when it fits. The machine's step (where the quit key is noticed)
// comes before each piece is read.
LoadResult LoadDataFile(Machine& machine, std::string_view name, LineArray& lines);

// The saved form of one line into `saved` (whose storage is reused); whether it is written.
bool ToSavedLine(std::string_view line, std::string& saved);

// What the saved form does to the text, counted over the lines the save writes or leaves out.
struct SavedFormChanges {
  int blanked = 0;   // written lines that held a CR, LF or end-of-file mark, saved as a blank
  int cut = 0;       // written lines with text past kSavedLineLength, which is cut away
  int left_out = 0;  // lines with text that began with ten blanks and are not written
  bool any() const { return blanked > 0 || cut > 0 || left_out > 0; }
};
SavedFormChanges SavedFormChangesOf(const LineArray& lines, const LinesPastTheEditor& past = {});

// Writes the saved form of the array, then of the lines held aside, to the file as a whole:
// beside it under a temporary name, in pieces, flushed to disk and renamed over it only when
// complete, so a failure leaves the old file as it was. The lines themselves are not changed.
// `still_as_loaded`, when given, is asked once the new file is complete and just before it is
// renamed over the old one: false (another program wrote the file while this one was written)
// leaves the old file as it is, with a failure that says so.
FileStatus WriteDataFile(std::string_view name, const LineArray& lines,
                         const LinesPastTheEditor& past = {},
                         const std::function<bool()>& still_as_loaded = {});

}  // namespace tovmu
