#include "dbfiles/data_file_lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "editor/text_buffer.h"
#include "files/replacement_file.h"
#include "files/text_input_file.h"
#include "files/trusted_open.h"
#include "support/line_count.h"

namespace tovmu {
namespace {

// The count reads the file in pieces of its work buffer's length. The PC's 4 KiB buffer gives the
// same count as this one, which takes a tenth of the read calls.
constexpr std::size_t kCountBuffer = 64 * 1024;
constexpr int kLinesPerStep = 256;
constexpr int kBlankPrefix = 10;
constexpr char kEndOfFileMark = 26;
// The count of a file that is not there, as the line count gives it: the array of a new file
// has one line fewer than kSpareLines.
constexpr int kNoLines = -1;

// The slack a line may keep beyond twice its text, so that short lines are never reallocated.
constexpr std::size_t kSpareCapacity = 256;

// memchr scans a line many bytes at a time; find_first_of looked each character up in the set
// of three, a call per character, and a byte loop was not much better over a whole array.
bool HoldsLineBreakingCode(std::string_view line) {
  for (char code : {'\r', '\n', kEndOfFileMark}) {
    // A byte search over the line's own bytes, not a C string: no terminator is read.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    if (std::memchr(line.data(), code, line.size()) != nullptr) {
      return true;
    }
  }
  return false;
}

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

LoadResult LoadDataFile(Session& session, std::string_view name, LineArray& lines) {
  // The count opens the file as every reader of the operator's files does (trusted links, a
  // link's target only when its owner could read it, no device), and counts what it opened.
  int fd = -1;
  std::string path;
  struct stat info {};
  FileStatus opened = OpenTrustedForReading(name, fd, path, info);
  if (opened.error == error_number::kFileNotFound || opened.error == error_number::kPathNotFound) {
    lines.resize(kNoLines + kSpareLines);
    return {LoadOutcome::kNewFile, {}, 0, {}};
  }
  if (!opened.ok()) {
    lines.resize(0);
    return {LoadOutcome::kUnreadable, opened.cause, 0, {}};
  }
  std::string buffer(kCountBuffer, ' ');
  int count = CountLinesOfOpenFile(fd, buffer);
  ::close(fd);
  if (count < 0) {
    lines.resize(0);
    return {LoadOutcome::kUnreadable, "cannot read " + path, 0, {}};
  }

  // The previous file's lines lend their storage to this one's. Giving every line room for its
  // saved form here as well made a first load into an empty array twice as slow (more heap to
  // fault in) for little gain at the save, whose time is the disk's.
  const int in_array = std::min(count, kMaxEditorLine);
  lines.clear_to(std::min(count + kSpareLines, kMaxEditorLine));
  LoadResult result;
  TextInputFile in;
  FileStatus status = in.open(name);
  std::string past_line;
  int k = 1;
  for (; status.ok() && k <= count && !in.at_end(); ++k) {
    if (k <= in_array) {
      status = in.read_line(lines[k]);
    } else {
      status = in.read_line(past_line);
      result.past_editor.text.append(past_line).push_back('\n');
      ++result.past_editor.count;
    }
    if (k % kLinesPerStep == 0) {
      session.console.machine().step();
    }
  }
  if (!status.ok()) {
    lines.resize(0);
    return {LoadOutcome::kUnreadable, status.cause, 0, {}};
  }
  result.line_count = k - 1;
  // A long line read in pieces, or one the earlier load left, may hold up to twice its text or
  // more; let none keep much more than it needs, so the array stays within the file's size.
  for (std::string& line : lines.elements()) {
    if (line.capacity() > 2 * line.size() + kSpareCapacity) {
      line.shrink_to_fit();
    }
  }
  return result;
}

bool ToSavedLine(std::string_view line, std::string& saved) {
  saved.assign(line.substr(0, kSavedLineLength));
  saved.resize(kSavedLineLength, ' ');
  if (HoldsLineBreakingCode(saved)) {
    for (char& c : saved) {
      if (c == '\r' || c == '\n' || c == kEndOfFileMark) {
        c = ' ';
      }
    }
  }
  return saved.find_first_not_of(' ') < static_cast<std::size_t>(kBlankPrefix);
}

SavedFormChanges SavedFormChangesOf(const LineArray& lines, const LinesPastTheEditor& past) {
  SavedFormChanges changes;
  std::string saved;
  ForEachSavedLine(lines, past, [&](std::string_view line) {
    bool written = ToSavedLine(line, saved);
    if (!written) {
      // Only a line with text loses something; an empty or blank line is no loss.
      if (saved.find_first_not_of(' ') != std::string::npos ||
          line.find_first_not_of(' ', kSavedLineLength) != std::string_view::npos) {
        ++changes.left_out;
      }
      return true;
    }
    if (HoldsLineBreakingCode(line.substr(0, kSavedLineLength))) {
      ++changes.blanked;
    }
    if (line.find_first_not_of(' ', kSavedLineLength) != std::string_view::npos) {
      ++changes.cut;
    }
    return true;
  });
  return changes;
}

FileStatus WriteDataFile(std::string_view name, const LineArray& lines,
                         const LinesPastTheEditor& past) {
  ReplacementFile file;
  FileStatus status = file.create(name);
  if (!status.ok()) {
    return status;
  }
  std::string saved;
  ForEachSavedLine(lines, past, [&](std::string_view line) {
    if (ToSavedLine(line, saved)) {
      status = file.write_line(saved);
    }
    return status.ok();
  });
  if (status.ok()) {
    status = file.install();
  }
  return status;
}

}  // namespace tovmu
