// The inner loop of the line count (line_count.h): how many line ends a run of bytes holds, and
// whether a DOS end-of-file mark is among them, many bytes at a time. Each byte is judged with
// the byte before it, so the caller gives the first byte of a piece its predecessor from the
// piece before. One rule serves every width: a position ends a line when its byte is LF or the
// byte before it is CR. A CR LF is then one end (at the LF), a lone CR one (at the byte after
// it) and a lone LF one; only a CR as the very last byte of the text is left for the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tovmu {

// The widths the count can run at; which ones the processor has is known at run time.
enum class ScanWidth { kBytes, kSse2, kAvx2, kAvx512 };

// What a run of bytes holds at positions 1 .. length - 1 (bytes[0] is looked at only as the
// byte before position 1).
struct LineEndScan {
  std::uint64_t ends = 0;  // positions whose byte is LF or whose predecessor is CR
  bool mark = false;       // whether one of those positions holds the end-of-file mark
};

// The scan at the widest width the processor has.
LineEndScan ScanLineEnds(const unsigned char* bytes, std::size_t length);

// The scan at `width`, for the tests that hold every width to the byte-by-byte rule; a width
// the processor lacks is not run (false).
bool ScanLineEndsAt(ScanWidth width, const unsigned char* bytes, std::size_t length,
                    LineEndScan& scan);

// The widths this build and processor can run, the narrowest first.
std::span<const ScanWidth> AvailableScanWidths();

}  // namespace tovmu
