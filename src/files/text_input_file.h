// Sequential text input from a file: whole lines and comma-separated items. CR LF, a lone CR and a
// lone LF each end a line, so files written on this system and on the PC read alike; line-end bytes
// never belong to a line. A DOS end-of-file mark (Ctrl-Z, code 26) ends the text, as DOS read it:
// what follows it is never read. Only regular files are read: a device, a pipe or a socket has no
// end to wait for, and a line (or an item) longer than kMaxLineBytes is refused, so no input can
// take all memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/file_identity.h"
#include "files/owned_descriptor.h"

namespace tovmu {

// The longest line that is read; a data line holds 80 characters, a configuration line fewer.
constexpr std::size_t kMaxLineBytes = 1024 * 1024;

class TextInputFile {
 public:
  // Moves hand the open file on where it stood; one moved from is closed, to be opened again
  // or destroyed, not read.
  TextInputFile() = default;

  // Opens the file the name means under the rules of every read of the operator's files
  // (OpenTrustedForReading): trusted links only, and only to what their owner could read. 53
  // when it does not exist; anything but a regular file is refused before it is opened, so
  // that opening a device has no effect of its own.
  FileStatus open(std::string_view name);
  // A check run before every piece is read from the file (the machine's step, where the quit
  // key is noticed), so a long read still answers F1; what it throws leaves the read.
  void set_step(std::function<void()> step) { step_ = std::move(step); }
  bool is_open() const { return fd_.is_open(); }
  void close();

  // The end-of-file test: true when no byte is left to read.
  bool at_end();
  // The file's length in bytes.
  std::uint64_t length() const { return length_; }
  // How many line ends have been passed so far; the number of the line being read is this + 1.
  int lines_passed() const { return lines_passed_; }
  const std::string& path() const { return path_; }
  // Which file was opened, as it stood when it was opened.
  const FileIdentity& identity() const { return identity_; }
  // Its owner, from the same look.
  uid_t owner() const { return owner_; }

  // One whole line, without its line end. 62 at the end of the file. A line longer than
  // kMaxLineBytes is refused (kLineTooLong) with the file's name and the line's number, and
  // the file then counts as ended.
  FileStatus read_line(std::string& line);
  // The same line as a view, valid until the next read or close: into the piece read from the
  // file where the line lies whole in it (no copy, the usual case), else into a buffer of the
  // file's own. Line ends, limits and failures as read_line.
  FileStatus read_line_view(std::string_view& line);
  // The lines that lie whole in the piece in hand, from the next one on, as views as
  // read_line_view gives them: as many as `lines` holds, fewer where the piece ends. 0 when the
  // next line does not lie whole in the piece (it runs into the next piece, or its CR is the
  // piece's last byte) or the piece is used up; read_line_view then reads it, so a caller that
  // takes lines this way and by read_line_view until at_end reads every line once. No line is
  // refused here: one longer than kMaxLineBytes cannot lie whole in a piece.
  std::size_t take_whole_lines(std::span<std::string_view> lines);
  // An integer item: leading blanks and line ends skipped; the item ends at a blank, a comma or
  // a line end; trailing blanks and one comma or line end go with it. Text that is not an
  // optional sign and digits, or a value outside -32768..32767, is refused (kBadFileContent).
  FileStatus read_integer_item(int& value);
  // A text item: leading blanks and line ends skipped; the text runs to a comma or line end
  // (blanks inside and at its end are kept); the comma or line end goes with it.
  FileStatus read_text_item(std::string& text);

  // About the last item read, for the caller's messages: its text as it stood in the file, the
  // number of the line it stood on, and whether a line end (or the end of the file) closed it.
  const std::string& item() const { return item_; }
  int item_line() const { return item_line_; }
  bool item_ended_line() const { return item_ended_line_; }

 private:
  // Next byte without taking it, -1 at the end. Reads the file in large pieces.
  int peek_byte();
  void skip_byte();
  void take_line_end();                // at a CR or LF: consumes CR LF, CR or LF as one line end
  std::size_t first_line_end() const;  // where the line at pos_ ends in the buffer, or filled_
  // read_line's way for a line that runs past the piece in hand (or whose CR ends it).
  FileStatus read_spanning_line(std::string& line);
  bool fill();  // reads the next piece; false at the end or on a failure
  // Skips blanks and line ends before an item; false (status set) at the end of the file.
  bool skip_to_item(FileStatus& status);
  // After an item: trailing blanks, then one comma or one line end.
  void finish_item();
  FileStatus past_end();
  FileStatus too_long(int line_number);

  OwnedDescriptor fd_;
  std::string path_;
  std::uint64_t length_ = 0;
  FileIdentity identity_;
  uid_t owner_ = 0;
  int lines_passed_ = 0;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::size_t filled_ = 0;
  bool eof_ = false;
  int read_errno_ = 0;  // a failed read, reported by the next read call
  std::function<void()> step_;
  std::string spanning_line_;  // read_line_view's line where it spans pieces
  std::string item_;
  int item_line_ = 0;
  bool item_ended_line_ = false;
};

}  // namespace tovmu
