// Counting the lines of a text file without loading it. (The edit operation's load counts the
// lines of the data file itself as it reads them, doorfiles/data_file_text.h, so as to read the
// file once; the tests hold the two counts to each other.) The count agrees with the text input
// (files/text_input_file.h), so every counted line is there to be read: CR LF, a lone CR and a lone
// LF each end a line, and a last line without a line end counts as well. A file of n LF bytes alone
// is n empty lines. A DOS end-of-file mark (Ctrl-Z, code 26) ends the text: nothing from it on is
// counted.
//
// The name is a path as this system takes it: the caller turns a catalogue name into one first
// (ResolveExistingPath, file_path.h). The line ends are found by the kernel the text input and
// the data-file load use (line_end_scan.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovmu {

// Work buffers shorter than this are refused.
constexpr std::size_t kMinimumCountBuffer = 256;
// The work buffer's length for a data file: the PC's 4 KiB gives the same count in ten times
// the read calls.
constexpr std::size_t kCountPieceLength = 64 * 1024;

// The number of lines of the file, read with the operating system's own calls in pieces of the
// buffer's length (its contents are overwritten). -1 when the lines cannot be counted: an empty
// name or one holding a NUL byte, a name the system refuses (too long, say), a missing file or
// path, access denied, something that is not a regular file, a buffer shorter than
// kMinimumCountBuffer, a failed read or a failed close. Never stops the program.
int CountLines(std::string_view path, std::string& buffer);

}  // namespace tovmu
