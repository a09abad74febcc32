#include "doorfiles/data_file_lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "doorfiles/data_file_text.h"
#include "files/file_path.h"
#include "files/owned_descriptor.h"
#include "files/replacement_file.h"
#include "files/trusted_open.h"

namespace tovmu {
namespace {

// A file that is not there counts as -1 lines, as the line count has always given it: the array
// of a new file has one line fewer than kSpareLines.
constexpr int kNoLines = -1;

// Calls `each` with every line the save goes over, in order: the array's, then those held aside.
template <typename Each>
void ForEachSavedLine(const LineArray& lines, const LinesPastTheEditor& past, Each each) {
  for (int k = 1; k <= lines.capacity(); ++k) {
    if (!each(std::string_view(lines[k]))) {
      return;
    }
  }
  std::string_view rest = past.text;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    if (end == std::string_view::npos || !each(rest.substr(0, end))) {
      return;
    }
    rest.remove_prefix(end + 1);
  }
}

}  // namespace

LoadResult LoadDataFile(Machine& machine, std::string_view name, LineArray& lines) {
  // Opened as every reader of the operator's files opens them (trusted links, a link's target
  // only when its owner could read it, no device), and read once, whole.
  OwnedDescriptor fd;  // closed however the read ends, the quit key included
  std::string path;
  struct stat info {};
  FileStatus opened = OpenTrustedForReading(name, fd, path, info);
  if (opened.error == error_number::kFileNotFound || opened.error == error_number::kPathNotFound) {
    lines.resize(kNoLines + kSpareLines);
    return {LoadOutcome::kNewFile, {}, 0, {}, {}};
  }
  if (!opened.ok()) {
    lines.resize(0);
    return {LoadOutcome::kUnreadable, opened.cause, 0, {}, {}};
  }
  // The previous file's block and lines' storage are filled again; the array is left without
  // lines meanwhile, so none views the block as it is read into.
  DataFileText text(kMaxEditorLine, lines.release());
  FileStatus status = text.read(fd.get(), static_cast<std::uint64_t>(info.st_size), path,
                                [&machine] { machine.step(); });
  fd.reset();  // the text is in memory: the file is not held while the lines are made of it
  if (status.ok() && text.line_count() > std::numeric_limits<int>::max() - kSpareLines) {
    status = FileStatus::Failure(error_number::kBadFileContent, "cannot read " + path);
  }
  if (!status.ok()) {
    lines.resize(0);
    return {LoadOutcome::kUnreadable, status.cause, 0, {}, {}};
  }

  // The lines are views of the block, which the array holds from now on: no line has storage of
  // its own until it is changed, and the array stays within the file's size.
  const int count = static_cast<int>(text.line_count());
  LoadResult result;
  result.line_count = count;
  result.identity = IdentityOfStat(info);
  result.past_editor.text.assign(text.lines_past());
  result.past_editor.count = static_cast<int>(text.lines_past_count());
  lines.hold(text.release(), std::min(count + kSpareLines, kMaxEditorLine));
  return result;
}

std::optional<FileIdentity> DataFileIdentity(std::string_view name) {
  return IdentityOfPath(ResolveExistingPath(name));
}

namespace {

// The saved form of one line written into the kSavedLineLength bytes at `out`; whether the
// line is written at all (ten leading blanks leave it out).
bool SaveLineInto(std::string_view line, char* out) {
  const std::string_view kept = line.substr(0, kSavedLineLength);
  if (!kept.empty()) {  // an empty line's view may hold no pointer at all
    std::memcpy(out, kept.data(), kept.size());
  }
  std::memset(out + kept.size(), ' ', kSavedLineLength - kept.size());
  const std::string_view saved(out, kSavedLineLength);
  if (HoldsCodeSavedAsBlank(saved)) {
    std::replace_if(out, out + kSavedLineLength, IsSavedAsBlank, ' ');
  }
  return saved.find_first_not_of(' ') < static_cast<std::size_t>(kBlankPrefix);
}

// Whole saved lines, CR LF included, gathered this many at a time: a block larger than the
// replacement's own buffer goes to the file without a further copy.
constexpr std::size_t kSavedLineBytes = kSavedLineLength + 2;
constexpr std::size_t kBlockLines = 1024;

}  // namespace

bool ToSavedLine(std::string_view line, std::string& saved) {
  saved.resize(kSavedLineLength);
  return SaveLineInto(line, saved.data());
}

SavedFormChanges SavedFormChangesOf(const LineArray& lines, const LinesPastTheEditor& past) {
  SavedFormChanges changes;
  ForEachSavedLine(lines, past, [&](std::string_view line) {
    const SavedLineLoss loss = SavedLineLossOf(line);
    changes.left_out += loss.left_out ? 1 : 0;
    changes.blanked += loss.blanked_column != 0 ? 1 : 0;
    changes.cut += loss.cut_column != 0 ? 1 : 0;
    return true;
  });
  return changes;
}

FileStatus WriteDataFile(std::string_view name, const LineArray& lines,
                         const LinesPastTheEditor& past,
                         const std::function<bool()>& still_as_loaded) {
  ReplacementFile file;
  FileStatus status = file.create(name);
  if (!status.ok()) {
    return status;
  }
  // Each line is put in its saved form straight into its place in the block, and the block
  // written when full: a copy of each line and two writes per line less than line by line.
  std::string block(kBlockLines * kSavedLineBytes, ' ');
  std::size_t used = 0;
  ForEachSavedLine(lines, past, [&](std::string_view line) {
    char* out = block.data() + used;
    if (!SaveLineInto(line, out)) {
      return true;
    }
    out[kSavedLineLength] = '\r';
    out[kSavedLineLength + 1] = '\n';
    used += kSavedLineBytes;
    if (used == block.size()) {
      status = file.write(block);
      used = 0;
    }
    return status.ok();
  });
  if (status.ok() && used != 0) {
    status = file.write(std::string_view(block).substr(0, used));
  }
  if (status.ok()) {
    status = file.finish();
  }
  // Looked at after the slow part, the writing and the flush, so that what another program
  // writes meanwhile is not replaced unseen.
  if (status.ok() && still_as_loaded && !still_as_loaded()) {
    return FileStatus::Failure(error_number::kPathFileAccess,
                               file.target() +
                                   " was written by another program while it was "
                                   "being saved, so it was not replaced");
  }
  if (status.ok()) {
    status = file.install();
  }
  return status;
}

}  // namespace tovmu
