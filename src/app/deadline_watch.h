// The last guard of --timeout: a check past its time limit stops at its next step
// (batch_signals.h, BatchDeadline), but a read that the system never completes (a file on a
// dead network mount) would hold it for ever. A watch thread gives the run the limit and a
// grace after it; a run still going then is ended by the watch itself, which writes the
// report prepared for that end (the plugin's UNKNOWN line, a JSON document) and ends the
// process with its status, without unwinding. Nothing the program writes is left half
// written by that: the door's files are only ever read by a check, and a metrics file not yet
// renamed into place leaves only its temporary, which the next write removes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tovmu {

// How long past the limit the run is given to stop by itself.
constexpr std::chrono::seconds kDeadlineGrace{2};

class DeadlineWatch {
 public:
  // After `limit` + kDeadlineGrace: `out` to standard output, `err` to standard error, then the
  // process ends with `status`.
  DeadlineWatch(std::chrono::seconds limit, std::string out, std::string err, int status);
  // Stops the watch (the run ended in time).
  ~DeadlineWatch();
  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;

 private:
  void watch(std::chrono::steady_clock::time_point end);

  std::string out_;
  std::string err_;
  int status_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;   // guarded by mutex_
  std::thread thread_;  // last: started once the rest is ready
};

}  // namespace tovmu
