// The JOURNAL_STREAM test and the line prefix. The variable is inherited by every child of the
// service, whatever their standard error became, which is why the descriptor itself is compared
// with it (as sd_journal_stream_fd's documentation asks of a program that reads it).
#include "app/journal_priority.h"

#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <system_error>

namespace tovmu {
namespace {

// The decimal number at the start of `text`, and the rest of it; false when there is none.
template <typename Number>
bool ReadNumber(std::string_view& text, Number& number) {
  const char* end = text.data() + text.size();
  auto [next, failure] = std::from_chars(text.data(), end, number);
  if (failure != std::errc() || next == text.data()) {
    return false;
  }
  text.remove_prefix(static_cast<std::size_t>(next - text.data()));
  return true;
}

}  // namespace

bool IsJournalStream(const char* journal_stream, int fd) {
  if (journal_stream == nullptr) {
    return false;
  }
  std::string_view text(journal_stream, std::strlen(journal_stream));
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (!ReadNumber(text, device) || text.empty() || text.front() != ':') {
    return false;
  }
  text.remove_prefix(1);
  if (!ReadNumber(text, inode) || !text.empty()) {
    return false;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    return false;
  }
  return static_cast<unsigned long long>(opened.st_dev) == device &&
         static_cast<unsigned long long>(opened.st_ino) == inode;
}

LinePrefixBuffer::LinePrefixBuffer(std::streambuf* target, std::string_view prefix)
    : target_(target), prefix_(prefix) {}

LinePrefixBuffer::int_type LinePrefixBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

// The bytes go on in runs of whole lines or the start of one, each run after its prefix.
std::streamsize LinePrefixBuffer::xsputn(const char* bytes, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    auto length = static_cast<std::size_t>(count - done);
    if (at_line_start_) {
      auto size = static_cast<std::streamsize>(prefix_.size());
      if (target_->sputn(prefix_.data(), size) != size) {
        return done;
      }
      at_line_start_ = false;
    }
    const void* line_end = std::memchr(bytes + done, '\n', length);
    std::streamsize run = line_end == nullptr
                              ? static_cast<std::streamsize>(length)
                              : static_cast<const char*>(line_end) - (bytes + done) + 1;
    std::streamsize written = target_->sputn(bytes + done, run);
    done += written;
    if (written != run) {
      return done;
    }
    at_line_start_ = line_end != nullptr;
  }
  return done;
}

int LinePrefixBuffer::sync() {
  return target_->pubsync();
}

ErrorOutput::ErrorOutput(std::ostream& plain, int fd, const char* journal_stream)
    : plain_(plain),
      journal_(IsJournalStream(journal_stream, fd)),
      buffer_(plain.rdbuf(), kJournalErrorPrefix),
      prefixed_(&buffer_) {}

}  // namespace tovmu
