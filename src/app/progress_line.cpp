// Drawing and wiping the progress line; when to draw it is progress_line.h's inline filter.
#include "app/progress_line.h"

#include "platform/visible_text.h"

namespace tovmu {

void ProgressLine::start(std::string_view database) {
  // Written to the error stream as given (visible_streams.h), so its control codes are shown
  // here.
  database_ = VisibleText(database);
  if (enabled_) {
    show(0);
  }
}

void ProgressLine::show_if_due(int lines) {
  auto now = std::chrono::steady_clock::now();
  if (now - last_shown_ >= kInterval) {
    show(lines);
  }
}

// Blanks after a shorter text cover what a longer one left, so no terminal capability is
// needed beyond the carriage return.
void ProgressLine::show(int lines) {
  std::string text = database_ + ": " + std::to_string(lines) + " lines";
  std::size_t width = text.size();
  if (width < shown_width_) {
    text.append(shown_width_ - width, ' ');
  }
  err_ << '\r' << text << std::flush;
  shown_width_ = width > shown_width_ ? width : shown_width_;
  last_shown_ = std::chrono::steady_clock::now();
}

void ProgressLine::clear() {
  if (!enabled_ || shown_width_ == 0) {
    return;
  }
  err_ << '\r' << std::string(shown_width_, ' ') << '\r' << std::flush;
  shown_width_ = 0;
}

}  // namespace tovmu
