// Writes past a size fail for as long as a FileSizeLimit lives, as on a full disk (with EFBIG
// where a full disk gives ENOSPC): a full disk cannot be made without privileges. SIGXFSZ is
// ignored meanwhile, so the write reports the failure instead of the signal ending the test.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace tovmu::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

}  // namespace tovmu::testing
