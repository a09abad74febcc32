// The filter between the reports and the given streams: the text between line feeds in its
// visible form, the line feeds as they are.
#include "app/visible_streams.h"

#include <string>
#include <string_view>

#include "platform/visible_text.h"

namespace tovmu {

VisibleStreams::VisibleStreams(const BatchStreams& given)
    : out_buffer_(given.out),
      err_buffer_(given.err),
      out_(&out_buffer_),
      err_(&err_buffer_),
      progress_(given.err),
      shown_{out_, err_, given.show_progress} {}

VisibleStreams::Buffer::int_type VisibleStreams::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  const char character = traits_type::to_char_type(c);
  return xsputn(&character, 1) == 1 ? c : traits_type::eof();
}

std::streamsize VisibleStreams::Buffer::xsputn(const char* bytes, std::streamsize count) {
  std::string_view text(bytes, static_cast<std::size_t>(count));
  std::string shown;
  for (;;) {
    std::size_t end = text.find('\n');
    AppendVisible(text.substr(0, end), shown);
    if (end == std::string_view::npos) {
      break;
    }
    shown += '\n';
    text.remove_prefix(end + 1);
  }
  to_.write(shown.data(), static_cast<std::streamsize>(shown.size()));
  return to_ ? count : 0;
}

int VisibleStreams::Buffer::sync() {
  to_.flush();
  return to_ ? 0 : -1;
}

}  // namespace tovmu
