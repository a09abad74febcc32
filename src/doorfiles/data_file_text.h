// The text of a data file as the edit operation loads it: the whole file read once into one
// block, in pieces that are split into lines right after each is read, while its bytes are still
// in the cache. One scan finds every line end, counts the lines and refuses a line longer than
// kMaxLineBytes; the lines up to a limit become the line array's lines, views of their texts in
// the block, and the lines after it are rewritten, within the block, into one text of lines each
// followed by a line feed. What the edit operation does with them is data_file_lines.cpp's.
//
// Lines end as the text input and the line count end them (files/text_input_file.h,
// files/line_count.h), found by the same kernel (files/line_end_scan.h): CR LF, a lone CR and a
// lone LF each end a line, a last line without a line end counts, and a DOS end-of-file mark
// (Ctrl-Z) ends the text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"
#include "files/line_end_scan.h"
#include "support/line_array.h"

namespace tovmu {

// The pieces the file is read in: small enough to stay in the core's cache between the read and
// the scan, large enough that a data file of a few megabytes takes a handful of read calls.
constexpr std::size_t kDataFilePieceSize = 256 * 1024;

class DataFileText {
 public:
  // The first `lines_in_place` lines are kept where they stand; every line after them goes to
  // the text of the lines past them. `reuse` is what an earlier load filled (LineArray::release):
  // its block is read into again when it is large enough for this file and not so much larger
  // that keeping it would waste memory, and its lines are written over as the new ones come.
  // `width` is the kernel's width the scan runs at (files/line_end_scan.h), one the processor
  // has (another gives the widest): by default the widest; the tests hold each to the byte
  // loop.
  explicit DataFileText(int lines_in_place, LineStore reuse = {},
                        ScanWidth width = WidestScanWidth());

  // Reads the open file from where it stands to its end (or its end-of-file mark); `size` is its
  // length as fstat gave it, the block's first size, grown should the file have grown since.
  // `step` is called before each piece is read (where the quit key is noticed); what it throws
  // leaves the read. Failures name `path`: a failed read, or a line longer than kMaxLineBytes
  // (with its number).
  FileStatus read(int fd, std::uint64_t size, const std::string& path,
                  const std::function<void()>& step);

  // Every line of the text, those past the kept ones included.
  std::int64_t line_count() const { return line_count_; }
  // Line k of the kept ones, 1 .. min(line_count(), lines_in_place), without its line end.
  std::string_view line(int k) const { return lines_[static_cast<std::size_t>(k)].text(); }
  // The lines after the kept ones, in their order, each followed by a line feed.
  std::string_view lines_past() const { return {bytes() + past_start_, past_end_ - past_start_}; }
  std::int64_t lines_past_count() const {
    return line_count_ > lines_in_place_ ? line_count_ - lines_in_place_ : 0;
  }

  // The block and the kept lines, views of it, for a line array to hold (LineArray::hold).
  // Copy lines_past() first: this text is empty afterwards.
  LineStore release();

 private:
  // Scans [scanned_, end) for line ends, up to an end-of-file mark if there is one there; false
  // when a line is too long. scan_with is the scan with the kernel BitsOf, and scan_avx2 and
  // scan_avx512 the scan compiled for those vectors.
  bool scan(std::size_t end);
  template <ChunkKernel BitsOf>
  bool scan_with(std::size_t end);
  // (x86-64 only, where scan calls them.)
  bool scan_avx2(std::size_t end);
  bool scan_avx512(std::size_t end);
  // What read() does, but for dropping the earlier file's lines the text did not reach.
  FileStatus read_text(int fd, std::uint64_t size, const std::string& path,
                       const std::function<void()>& step);
  // Empty lines after the kept ones, for the scan up to `end` to write over (as it writes over
  // an earlier file's lines) while their memory is in the cache.
  void make_lines_ready(std::size_t end);
  // The line [start_, end) is one more line of the text; false when it is too long.
  bool add_line(std::size_t end);
  void grow();

  // Where the text starts in the block: its first 64-byte boundary.
  static char* AlignedStart(char* block) {
    return block + (0 - reinterpret_cast<std::uintptr_t>(block)) % 64;
  }
  char* bytes() const { return AlignedStart(block_.get()); }
  // The bytes a block of `allocated` bytes holds from AlignedStart on.
  static std::size_t UsableBytes(char* block, std::size_t allocated) {
    const auto skipped = static_cast<std::size_t>(AlignedStart(block) - block);
    return allocated > skipped ? allocated - skipped : 0;
  }

  // Element 0 and the kept lines the text has so far.
  std::size_t kept_elements() const {
    return 1 + static_cast<std::size_t>(std::min<std::int64_t>(line_count_, lines_in_place_));
  }
  // Kept line `index` views `text`. An earlier file's line still there gives way to it (its
  // string, if it was changed, freed now), so that its storage is gone through once.
  void keep(std::size_t index, std::string_view text) {
    if (index < lines_.size()) {
      lines_[index].view(text);
    } else {
      lines_.push_back(Line::ViewOf(text));
    }
  }

  const int lines_in_place_;
  const ScanWidth width_;
  std::unique_ptr<char[]> block_;
  std::size_t capacity_ = 0;  // the bytes the block holds from AlignedStart on
  std::size_t filled_ = 0;    // bytes read into the block
  std::size_t scanned_ = 0;   // bytes split into lines so far; at the end, where the text ends
  std::size_t start_ = 0;     // where the line being scanned begins
  // Just past the last CR that ended a line, so that an LF there completes a CR LF. Kept apart
  // from the bytes, which the lines past the kept ones overwrite.
  std::size_t after_cr_ = static_cast<std::size_t>(-1);
  bool at_mark_ = false;  // the scan has reached an end-of-file mark
  std::int64_t line_count_ = 0;
  // Element 0 (not a line), then the kept lines, min(line_count_, lines_in_place_) of them; while
  // the file is read, lines to write over follow them: the earlier file's not reached yet, and
  // empty ones made ready a piece ahead.
  std::vector<Line> lines_;
  std::size_t past_start_ = 0;  // the lines past the kept ones, rewritten in the block
  std::size_t past_end_ = 0;
};

}  // namespace tovmu
