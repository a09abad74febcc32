#include "dbfiles/data_file_lines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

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

// memchr scans a line many bytes at a time; find_first_of looked each character up in the set
// of three, a call per character, and a byte loop was not much better over a whole array.
bool HoldsLineBreakingCode(const std::string& line) {
  for (char code : {'\r', '\n', kEndOfFileMark}) {
    if (std::memchr(line.data(), code, line.size()) != nullptr) {
      return true;
    }
  }
  return false;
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
    return {LoadOutcome::kNewFile, {}};
  }
  if (!opened.ok()) {
    lines.resize(0);
    return {LoadOutcome::kUnreadable, opened.cause};
  }
  std::string buffer(kCountBuffer, ' ');
  int count = CountLinesOfOpenFile(fd, buffer);
  ::close(fd);
  if (count < 0) {
    lines.resize(0);
    return {LoadOutcome::kUnreadable, "cannot read " + path};
  }

  // The previous file's lines lend their storage to this one's. Giving every line room for its
  // saved form here as well made a first load into an empty array twice as slow (more heap to
  // fault in) for little gain at the save, whose time is the disk's.
  lines.clear_to(count + kSpareLines);
  TextInputFile in;
  FileStatus status = in.open(name);
  for (int k = 1; status.ok() && k <= count && !in.at_end(); ++k) {
    status = in.read_line(lines[k]);
    if (k % kLinesPerStep == 0) {
      session.console.machine().step();
    }
  }
  if (!status.ok()) {
    lines.resize(0);
    return {LoadOutcome::kUnreadable, status.cause};
  }
  return {LoadOutcome::kLoaded, {}};
}

int ToSavedForm(LineArray& lines) {
  int blanked = 0;
  for (int k = 1; k <= lines.capacity(); ++k) {
    std::string& line = lines[k];
    line.resize(kSavedLineLength, ' ');
    if (HoldsLineBreakingCode(line)) {
      ++blanked;
      for (char& c : line) {
        if (c == '\r' || c == '\n' || c == kEndOfFileMark) {
          c = ' ';
        }
      }
    }
  }
  return blanked;
}

FileStatus WriteDataFile(std::string_view name, const LineArray& lines) {
  ReplacementFile file;
  FileStatus status = file.create(name);
  for (int k = 1; status.ok() && k <= lines.capacity(); ++k) {
    const std::string& line = lines[k];
    if (line.find_first_not_of(' ') < static_cast<std::size_t>(kBlankPrefix)) {
      status = file.write_line(line);
    }
  }
  if (status.ok()) {
    status = file.install();
  }
  return status;
}

}  // namespace tovmu
