// The workers of a side-by-side rebuild: the sets grouped into lanes by the lock they take,
// workers that take the lanes in turn, and the calling thread that waits for them and adds up
// their lines.
#include "doorfiles/parallel_rebuild.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "doorfiles/derived_build.h"
#include "files/file_error.h"
#include "files/file_path.h"
#include "files/set_lock.h"

namespace tovmu {
namespace {

constexpr std::chrono::milliseconds kLook{50};
// A build waits for the disk for much of its time (its files' syncs, its marker's), and a thread
// that waits takes no processor: on a machine of one or two processors, four builds at a time
// overlap those waits with the other builds' passes.
constexpr int kLeastThreads = 4;

// What ends the other builds once one has thrown: not a cause of its own, never reported.
struct OtherBuildStopped {};

// Which set lock a set takes: its lock file's directory, by identity, so that two spellings of
// one directory (a link, another case) count as one, and the file's name in it. A directory
// that does not exist is known by its name; the build then fails on its data file anyway.
std::string LockKey(const DerivedSetNames& names) {
  std::string lock = SetLockPathFor(names.base);
  struct stat directory {};
  if (::stat(DirectoryOf(lock).c_str(), &directory) != 0) {
    return lock;
  }
  return std::to_string(directory.st_dev) + ":" + std::to_string(directory.st_ino) + "/" +
         LastPartOf(lock);
}

// The sets' indexes in lanes: those that take the same lock in one lane, in the order given;
// the lanes in the order of their first set.
std::vector<std::vector<std::size_t>> Lanes(std::span<const SetRebuild> sets) {
  std::vector<std::vector<std::size_t>> lanes;
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    std::string key = LockKey(sets[i].names);
    auto same = std::find(keys.begin(), keys.end(), key);
    if (same == keys.end()) {
      keys.push_back(std::move(key));
      lanes.push_back({i});
    } else {
      lanes[static_cast<std::size_t>(same - keys.begin())].push_back(i);
    }
  }
  return lanes;
}

class SideBySide {
 public:
  SideBySide(std::span<const SetRebuild> sets, const std::function<void()>& step)
      : sets_(sets), step_(step), lanes_(Lanes(sets)), jobs_(sets.size()) {}

  SideBySideResult run(int threads, const std::function<void(int)>& waiting) {
    run_lanes(threads, waiting);
    // A full disk met while other builds were writing beside it may be their room that ran
    // out: those builds are tried again, one at a time, as if the sets were built in turn, so
    // that only a set that does not fit alone fails. One that fails again keeps that result.
    if (!stopped_ && lanes_.size() > 1) {
      std::vector<std::vector<std::size_t>> again;
      for (std::size_t i = 0; i < jobs_.size(); ++i) {
        const std::optional<PassResult>& built = jobs_[i].built;
        if (built && built->outcome == PassOutcome::kFailed &&
            built->status.error == error_number::kDiskFull) {
          again.push_back({i});
        }
      }
      if (!again.empty()) {
        lanes_ = std::move(again);
        run_lanes(1, waiting);
      }
    }
    SideBySideResult result;
    result.stopped = stopped_;
    for (Job& job : jobs_) {
      result.in_flight += job.started && !job.built ? 1 : 0;
      result.built.push_back(std::move(job.built));
    }
    return result;
  }

 private:
  // The lanes on `threads` workers, the calling thread waiting for them.
  void run_lanes(int threads, const std::function<void(int)>& waiting) {
    const int workers = std::clamp(threads, 1, std::max(static_cast<int>(lanes_.size()), 1));
    next_lane_.store(0);
    workers_done_ = 0;
    std::vector<std::jthread> started;
    started.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) {
      started.emplace_back([this] { work(); });
    }
    std::unique_lock lock(mutex_);
    while (workers_done_ < workers) {
      ended_.wait_for(lock, kLook);
      if (waiting) {
        lock.unlock();
        waiting(lines_so_far());
        lock.lock();
      }
    }
  }

  struct Job {
    std::atomic<int> lines{0};
    bool started = false;             // written by the job's worker before the workers are joined
    std::optional<PassResult> built;  // the same
  };

  int lines_so_far() const {
    int total = 0;
    for (const Job& job : jobs_) {
      total += job.lines.load(std::memory_order_relaxed);
    }
    return total;
  }

  // Each build's step: the caller's, and the end of this build once another has thrown.
  void step() const {
    if (stopping_.load()) {
      throw OtherBuildStopped{};
    }
    if (step_) {
      step_();
    }
  }

  // A build that its first step stops never counts as begun: a signal that came before it
  // stopped nothing of it.
  void build(std::size_t index) {
    Job& job = jobs_[index];
    step();
    job.started = true;
    job.built.reset();  // a build tried again starts afresh
    BuildWatch watch{[this] { step(); },
                     [this, &job](int lines) {
                       step();
                       job.lines.store(lines, std::memory_order_relaxed);
                     }};
    job.built = BuildDerivedSet(sets_[index].names, sets_[index].entry, watch);
    job.lines.store(job.built->lines, std::memory_order_relaxed);
  }

  void work() {
    for (std::size_t lane; (lane = next_lane_.fetch_add(1)) < lanes_.size();) {
      for (std::size_t index : lanes_[lane]) {
        if (stopping_.load()) {
          break;
        }
        try {
          build(index);
        } catch (const OtherBuildStopped&) {
          break;
        } catch (...) {
          std::lock_guard lock(mutex_);
          if (!stopped_) {
            stopped_ = std::current_exception();
          }
          stopping_.store(true);
          break;
        }
      }
    }
    {
      std::lock_guard lock(mutex_);
      ++workers_done_;
    }
    ended_.notify_all();
  }

  std::span<const SetRebuild> sets_;
  const std::function<void()>& step_;
  std::vector<std::vector<std::size_t>> lanes_;
  std::vector<Job> jobs_;
  std::atomic<std::size_t> next_lane_{0};
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable ended_;
  int workers_done_ = 0;        // guarded by mutex_
  std::exception_ptr stopped_;  // the same
};

// The processors the process may run on (its affinity, which a container or a service's
// CPUAffinity narrows), or where that cannot be asked, the machine's.
int ProcessorsToRunOn() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return CPU_COUNT(&allowed);
  }
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

int RebuildThreadsFor(int sets) {
  return std::clamp(std::max(ProcessorsToRunOn(), kLeastThreads), 1, std::max(sets, 1));
}

SideBySideResult RebuildSetsSideBySide(std::span<const SetRebuild> sets, int threads,
                                       const std::function<void()>& step,
                                       const std::function<void(int lines)>& waiting) {
  SideBySide rebuild(sets, step);
  return rebuild.run(threads, waiting);
}

}  // namespace tovmu
