// The one-line progress indicator of the batch modes on standard error: the database and the
// lines done so far, rewritten in place with a carriage return a few times a second, and wiped
// before anything else is printed. Disabled, it writes nothing at all.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace tovmu {

class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool enabled() const { return enabled_; }

  // The database now being worked on; its line count starts at 0 and is shown at once.
  void start(std::string_view database);
  // The lines done so far, from a caller that tells it now and then (a pass reports per piece
  // of the data file): the line is rewritten at most every kInterval.
  void update(int lines) {
    if (enabled_) {
      show_if_due(lines);
    }
  }
  // Wipes the line, so the next output starts on a clean row. Does nothing when nothing shows.
  void clear();

 private:
  static constexpr std::chrono::milliseconds kInterval{100};

  void show_if_due(int lines);
  void show(int lines);

  std::ostream& err_;
  bool enabled_;
  std::string database_;
  std::size_t shown_width_ = 0;  // characters now on the row, 0 when it is clear
  std::chrono::steady_clock::time_point last_shown_{};
};

}  // namespace tovmu
