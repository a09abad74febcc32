/*
 * Ends the process from a second thread once the limit and its grace have passed, unless the
 * destructor comes first. The destructor sets stop_ under the mutex, wakes the thread and joins
 * it, so the thread never outlives the members it reads.
 */
#include "app/deadline_watch.h"

#include <unistd.h>

#include <cerrno>

namespace tovmu {
namespace {

void WriteAll(int fd, const std::string& text) {
  const char* next = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(fd, next, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace

DeadlineWatch::DeadlineWatch(std::chrono::seconds limit, std::string out, std::string err,
                             int status)
    : out_(std::move(out)),
      err_(std::move(err)),
      status_(status),
      thread_([this, end = std::chrono::steady_clock::now() + limit + kDeadlineGrace] {
        watch(end);
      }) {}

DeadlineWatch::~DeadlineWatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  thread_.join();
}

void DeadlineWatch::watch(std::chrono::steady_clock::time_point end) {
  std::unique_lock lock(mutex_);
  // The predicate is checked before sleeping and after each wake-up, so a stop set early is not
  // missed and a spurious wake-up does not end the process.
  if (stopped_.wait_until(lock, end, [this] { return stop_; })) {
    return;
  }
  WriteAll(STDOUT_FILENO, out_);
  WriteAll(STDERR_FILENO, err_);
  ::_exit(status_);
}

}  // namespace tovmu
