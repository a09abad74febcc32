/*
 * Works byte by byte and only ever appends, so what the caller already holds in the string stays
 * in front.
 */
#include "platform/visible_text.h"

namespace tovmu {
namespace {

constexpr unsigned char kDelete = 0x7f;
constexpr unsigned char kFirstHighControl = 0x80;
constexpr unsigned char kLastHighControl = 0x9f;

bool IsControl(unsigned char code) {
  return code < 0x20 || code == kDelete;
}

void AppendControl(unsigned char code, std::string& shown) {
  shown += '^';
  // ESC is 27, and 27 + 64 = 91 gives '['; DEL plus 64 would be 191, no ASCII character, hence its
  // own case.
  shown += code == kDelete ? '?' : static_cast<char>(code + 0x40);
}

}  // namespace

void AppendVisible(std::string_view text, std::string& shown) {
  shown.reserve(shown.size() + text.size());
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (IsControl(code)) {
      AppendControl(code, shown);
    } else if (code >= kFirstHighControl && code <= kLastHighControl) {
      shown += "M-";
      // 0x9b less 0x80 is 0x1b, shown as "M-^[".
      AppendControl(static_cast<unsigned char>(code - kFirstHighControl), shown);
    } else {
      shown += c;
    }
  }
}

}  // namespace tovmu
