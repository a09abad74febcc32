#include "files/saved_line_form.h"

#include <algorithm>
#include <cstring>

namespace tovmu {
namespace {

constexpr char kCodesSavedAsBlank[] = {kCarriageReturn, kLineFeed, kEndOfFileMark};

// The first position of a character saved as a blank in `text`, or text.size() when none.
// memchr scans a line many bytes at a time; find_first_of looked each character up in the set
// of three, a call per character, and a byte loop was not much better over a whole array.
std::size_t FirstCodeSavedAsBlank(std::string_view text) {
  std::size_t first = text.size();
  for (char code : kCodesSavedAsBlank) {
    // A byte search over the line's own bytes, not a C string: no terminator is read.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    const void* found = std::memchr(text.data(), code, first);
    if (found != nullptr) {
      first = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    }
  }
  return first;
}

// The first position from `from` holding a character that is no blank and not saved as one.
std::size_t FirstText(std::string_view text, std::size_t from) {
  for (std::size_t k = from; k < text.size(); ++k) {
    if (text[k] != ' ' && !IsSavedAsBlank(text[k])) {
      return k;
    }
  }
  return std::string_view::npos;
}

int Column(std::size_t position) {
  return static_cast<int>(position) + 1;
}

}  // namespace

bool HoldsCodeSavedAsBlank(std::string_view text) {
  return FirstCodeSavedAsBlank(text) < text.size();
}

SavedLineLoss SavedLineLossOf(std::string_view line) {
  SavedLineLoss loss;
  const std::string_view saved = line.substr(0, kSavedLineLength);
  const std::size_t cut = line.find_first_not_of(' ', kSavedLineLength);
  const std::size_t first_text = FirstText(saved.substr(0, kBlankPrefix), 0);
  if (first_text == std::string_view::npos) {
    // Not written: a loss only when the line holds text somewhere.
    const std::size_t text = FirstText(saved, static_cast<std::size_t>(kBlankPrefix));
    if (text != std::string_view::npos) {
      loss.left_out = true;
      loss.text_column = Column(text);
    } else if (cut != std::string_view::npos) {
      loss.left_out = true;
      loss.text_column = Column(cut);
    }
    return loss;
  }
  if (cut != std::string_view::npos) {
    loss.cut_column = Column(cut);
  }
  const std::size_t blanked = FirstCodeSavedAsBlank(saved);
  if (blanked < saved.size()) {
    loss.blanked_column = Column(blanked);
  }
  return loss;
}

}  // namespace tovmu
