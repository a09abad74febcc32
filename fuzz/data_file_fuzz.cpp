// Feeds arbitrary bytes to the data-file side of the index builder: the text input that reads
// the lines (as views into its pieces, against the copying read) and the records each line
// gives, in pieces as a pass hands them on. The first four bytes choose a field layout
// (layout_from_bytes.h); the fifth where the fuzzed bytes lie in the data file (at its start,
// or after data lines across the text input's 64 KiB piece boundary, as many before it as the
// sixth says); the rest is the data file. Whatever comes in, the records must keep the shape the
// door relies on: one 80-byte record and one secondary record per line, primary records of key
// width + 2 whose line numbers rise, and no lower-case letter in a key.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "doorfiles/derived_files.h"
#include "files/text_input_file.h"
#include "fuzzed_data_file.h"
#include "layout_from_bytes.h"
#include "padded_input.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "data file fuzz: %s\n", what);
    std::abort();
  }
}

constexpr std::size_t kHeader = 6;

bool HasLowerCase(std::string_view bytes) {
  for (char c : bytes) {
    if (c >= 'a' && c <= 'z') {
      return true;
    }
  }
  return false;
}

// Writes the data file the input gives (its bytes after the header, placed as data[4] and
// data[5] say) to a file of the run's own, and returns its path.
const std::string& WriteDataFile(const std::uint8_t* data, std::size_t size) {
  std::string_view fuzzed(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);
  static const std::string path = [] {
    char pattern[] = "/tmp/tovmu-data-fuzz-XXXXXX";
    int fd = ::mkstemp(pattern);
    Require(fd >= 0, "cannot create the data file");
    ::close(fd);
    return std::string(pattern);
  }();
  Require(tovmu::fuzzing::WriteWholeFile(path,
                                         tovmu::fuzzing::DataFileAround(data[4], data[5], fuzzed)),
          "cannot write the data file");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovmu::fuzzing::PadToHeader(data, size, kHeader);
  tovmu::CatalogueEntry entry = tovmu::fuzzing::LayoutFrom(data);
  const std::string& path = WriteDataFile(data, size);

  // Read twice: whole lines as strings and as views into the pieces, which must agree. The
  // views come as the pass takes them: the lines that lie whole in a piece in batches (of a
  // size the layout bytes choose), the others one by one.
  tovmu::TextInputFile input, copying_input;
  Require(input.open(path).ok(), "cannot open the data file");
  Require(copying_input.open(path).ok(), "cannot open the data file");
  ::unlink(path.c_str());  // read through the open files; nothing is left behind at the end
  tovmu::DerivedRecords builder(entry);
  std::string records, primary, secondary, copied_line;
  std::string_view line;
  std::string_view batch[8];
  const std::size_t batch_size = 1 + data[2] % 8;
  std::size_t in_batch = 0, next_in_batch = 0;
  std::size_t lines = 0;
  while (lines < tovmu::kMaxDataLines) {
    if (next_in_batch == in_batch) {
      in_batch = input.take_whole_lines({batch, batch_size});
      next_in_batch = 0;
    }
    if (next_in_batch < in_batch) {
      line = batch[next_in_batch++];
    } else if (input.at_end()) {
      break;
    } else {
      Require(input.read_line_view(line).ok(), "a line could not be read before the end");
    }
    Require(copying_input.read_line(copied_line).ok(), "a line could not be copied");
    Require(line == copied_line, "the two reads of a line differ");
    Require(line.find('\n') == std::string::npos, "a line end inside a line");
    ++lines;
    builder.add_line(line, static_cast<int>(lines));
    tovmu::RecordPieces pieces = builder.pieces();
    if (builder.piece_full()) {
      records += pieces.records;
      primary += pieces.primary_index;
      secondary += pieces.secondary_index;
      builder.start_piece();
    }
  }
  Require(lines == tovmu::kMaxDataLines || copying_input.at_end(), "the two reads end apart");
  tovmu::RecordPieces rest = builder.pieces();
  records += rest.records;
  primary += rest.primary_index;
  secondary += rest.secondary_index;

  Require(records.size() == lines * tovmu::kRecordLength, "one 80-byte record per line");
  Require(secondary.size() == lines * builder.secondary_record_length(),
          "one secondary record per line");
  std::size_t primary_length = builder.primary_record_length();
  Require(primary.size() % primary_length == 0, "whole primary records");
  int previous = 0;
  for (std::size_t at = 0; at < primary.size(); at += primary_length) {
    std::string_view record(primary.data() + at, primary_length);
    Require(!HasLowerCase(record.substr(0, primary_length - 2)), "lower case in a primary key");
    int number = static_cast<std::uint8_t>(record[primary_length - 2]) |
                 (static_cast<std::uint8_t>(record[primary_length - 1]) << 8);
    Require(number > previous && number <= static_cast<int>(lines), "line numbers rise");
    previous = number;
  }
  Require(!HasLowerCase(secondary), "lower case in a secondary key");
  return 0;
}
