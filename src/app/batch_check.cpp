// The check of the derived files: a comparison that reads one derived file piece by piece
// against the records the data file gives, the verdict words, and the workers that check the
// databases side by side. The pass over the data file that makes the records is the build's
// (doorfiles/record_pass.h).
#include "app/batch_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "app/batch_signals.h"
#include "app/check_outcome.h"
#include "app/progress_line.h"
#include "app/run_report.h"
#include "app/visible_streams.h"
#include "catalogue/configuration_file.h"
#include "doorfiles/derived_files.h"
#include "doorfiles/derived_set.h"
#include "doorfiles/derived_set_names.h"
#include "doorfiles/record_pass.h"
#include "doorfiles/set_times.h"
#include "doorfiles/unsaved_edits.h"
#include "files/configuration_owner.h"
#include "files/file_path.h"
#include "files/owned_descriptor.h"
#include "files/text_input_file.h"
#include "files/trusted_open.h"
#include "operations/edit_recovery.h"

namespace tovmu {
namespace {

// The file is read in pieces as large as the record file's pieces of the pass, so each read is
// one system call of a useful size and stays in the processor's cache.
constexpr std::size_t kPieceBytes = kRecordPieceBytes;

// One derived file read from the start, piece by piece, against the bytes it should hold.
class Comparison {
 public:
  explicit Comparison(DerivedFileCheck& check) : check_(check) {}
  Comparison(const Comparison&) = delete;
  Comparison& operator=(const Comparison&) = delete;

  // A file that is not there is kMissing; one that cannot be opened, or is not a regular file,
  // kUnreadable. It is opened as the operator's files are (trusted_open.h): a planted link must
  // not make a run as root compare, and so tell byte by byte, a file its owner may not read.
  void open() {
    std::string path;
    struct stat info {};
    FileStatus opened = OpenTrustedForReading(check_.name, fd_, path, info);
    if (opened.error == error_number::kFileNotFound) {
      check_.state = DerivedFileState::kMissing;
      return;
    }
    if (opened.error == error_number::kPathFileAccess) {
      unreadable(path, "not a regular file");
      return;
    }
    if (!opened.ok()) {
      check_.state = DerivedFileState::kUnreadable;
      check_.cause = opened.cause;
      return;
    }
    check_.actual_size = static_cast<std::uint64_t>(info.st_size);
    ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    buffer_.resize(kPieceBytes);
  }

  // The next bytes the file should hold. Once it is known to differ, only the count goes on.
  void compare(std::string_view expected) {
    check_.expected_size += expected.size();
    while (!expected.empty() && still_same()) {
      if (position_in_buffer_ == filled_ && !fill()) {
        differs_at(offset_);  // the file ends early
        return;
      }
      std::size_t n = std::min(expected.size(), filled_ - position_in_buffer_);
      const char* mine = buffer_.data() + position_in_buffer_;
      if (std::memcmp(mine, expected.data(), n) != 0) {
        auto [at, ignored] = std::mismatch(mine, mine + n, expected.data());
        differs_at(offset_ + static_cast<std::uint64_t>(at - mine));
        return;
      }
      position_in_buffer_ += n;
      offset_ += n;
      expected.remove_prefix(n);
    }
  }

  // After the last piece: a file with more bytes than expected differs where they begin.
  void finish() {
    if (still_same() && (position_in_buffer_ < filled_ || fill())) {
      differs_at(offset_);
    }
    fd_.reset();
  }

 private:
  bool still_same() const { return check_.state == DerivedFileState::kSame; }

  bool fill() {
    for (;;) {
      ssize_t got = ::read(fd_.get(), buffer_.data(), buffer_.size());
      if (got > 0) {
        filled_ = static_cast<std::size_t>(got);
        position_in_buffer_ = 0;
        return true;
      }
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        unreadable(check_.name, std::strerror(errno));
      }
      filled_ = position_in_buffer_ = 0;
      return false;
    }
  }

  void differs_at(std::uint64_t offset) {
    if (still_same()) {
      check_.state = DerivedFileState::kDiffers;
      check_.first_difference = offset;
    }
  }

  void unreadable(const std::string& path, const char* why) {
    check_.state = DerivedFileState::kUnreadable;
    check_.cause = "cannot read " + path + ": " + why;
  }

  DerivedFileCheck& check_;
  OwnedDescriptor fd_;
  std::string buffer_;
  std::size_t filled_ = 0;
  std::size_t position_in_buffer_ = 0;
  std::uint64_t offset_ = 0;  // bytes of the file compared so far
};

// The pass's pieces compared with the three files.
class ComparisonSink final : public RecordSink {
 public:
  ComparisonSink(Comparison& records, Comparison& primary_index, Comparison& secondary_index)
      : records_(records), primary_index_(primary_index), secondary_index_(secondary_index) {}

  // A difference is noted in the file's check and the pass goes on: the lines are still counted.
  FileStatus take(const RecordPieces& pieces) override {
    records_.compare(pieces.records);
    primary_index_.compare(pieces.primary_index);
    secondary_index_.compare(pieces.secondary_index);
    return FileStatus::Ok();
  }

 private:
  Comparison& records_;
  Comparison& primary_index_;
  Comparison& secondary_index_;
};

std::string DifferenceDetail(const DerivedFileCheck& file) {
  if (file.actual_size != file.expected_size &&
      file.first_difference == std::min(file.actual_size, file.expected_size)) {
    return file.name + " (" + std::to_string(file.actual_size) + " bytes, " +
           std::to_string(file.expected_size) + " expected)";
  }
  return file.name + " (from record " +
         std::to_string(file.first_difference / file.record_length + 1) + ")";
}

void AddToList(std::string& list, std::string_view kind, std::string& items) {
  if (items.empty()) {
    return;
  }
  list += list.empty() ? "" : "; ";
  list += kind;
  list += ": ";
  list += items;
}

}  // namespace

bool DatabaseCheck::up_to_date() const {
  return data_problem.empty() &&
         std::all_of(files.begin(), files.end(),
                     [](const DerivedFileCheck& f) { return f.state == DerivedFileState::kSame; });
}

DatabaseCheck CheckDatabase(const CatalogueEntry& entry, std::atomic<int>* lines_read) {
  return CheckDatabase(entry, DerivedSetNamesOf(entry.database_name), lines_read);
}

DatabaseCheck CheckDatabase(const CatalogueEntry& entry, const DerivedSetNames& names,
                            std::atomic<int>* lines_read) {
  DatabaseCheck check;
  TextInputFile data;
  PassResult opened = OpenDataFile(data, names.data_file);
  if (!opened.done()) {
    check.data_problem = PassRefusal(opened, names.data_file);
    check.data_outcome = opened.outcome;
    return check;
  }

  DerivedRecords records(entry);
  check.files[0].name = names.targets.records;
  check.files[0].record_length = kRecordLength;
  check.files[1].name = names.targets.primary_index;
  check.files[1].record_length = records.primary_record_length();
  check.files[2].name = names.targets.secondary_index;
  check.files[2].record_length = records.secondary_record_length();
  Comparison record_file(check.files[0]);
  Comparison primary_index(check.files[1]);
  Comparison secondary_index(check.files[2]);
  record_file.open();
  primary_index.open();
  secondary_index.open();

  ComparisonSink sink(record_file, primary_index, secondary_index);
  // The pass reports before each piece of the data file: that often, not per line, a signal is
  // looked for and the count shown.
  PassResult pass = RunRecordPass(data, records, sink, [lines_read](int lines) {
    StopIfSignalled();
    if (lines_read != nullptr) {
      lines_read->store(lines, std::memory_order_relaxed);
    }
  });
  if (!pass.done()) {
    check.data_problem = PassRefusal(pass, names.data_file);
    check.data_outcome = pass.outcome;
    return check;
  }
  record_file.finish();
  primary_index.finish();
  secondary_index.finish();
  check.lines = pass.lines;
  return check;
}

constexpr std::string_view kUpToDate = "up to date";

std::string DescribeCheck(const DatabaseCheck& check) {
  if (!check.data_problem.empty()) {
    return check.data_problem;
  }
  std::string missing, differs, unreadable;
  for (const DerivedFileCheck& file : check.files) {
    switch (file.state) {
      case DerivedFileState::kSame:
        break;
      case DerivedFileState::kMissing:
        missing += (missing.empty() ? "" : ", ") + file.name;
        break;
      case DerivedFileState::kDiffers:
        differs += (differs.empty() ? "" : ", ") + DifferenceDetail(file);
        break;
      case DerivedFileState::kUnreadable:
        unreadable += (unreadable.empty() ? "" : ", ") + file.cause;
        break;
    }
  }
  std::string verdict;
  AddToList(verdict, "missing", missing);
  AddToList(verdict, "differs", differs);
  AddToList(verdict, "unreadable", unreadable);
  return verdict.empty() ? std::string(kUpToDate) : verdict;
}

namespace {

// The checks of one run: workers take the databases in turn; the caller waits for each result
// in catalogue order.
class CheckJobs {
 public:
  CheckJobs(const Catalogue& catalogue, const std::string& config_path)
      : catalogue_(catalogue),
        config_path_(config_path),
        sets_(DerivedSetNamesOf(catalogue)),
        jobs_(static_cast<std::size_t>(catalogue.database_count)) {}

  // The names of database `number`, worked out once for the whole run.
  const DerivedSetNames& names_of(int number) const {
    return sets_[static_cast<std::size_t>(number - 1)];
  }

  // Starts the workers; they are joined by the destructor, after they have seen the end of the
  // list (or a signal, which makes every remaining check stop at once).
  void start(int workers) {
    for (int w = 0; w < workers; ++w) {
      threads_.emplace_back([this] { work(); });
    }
  }

  // What a worker found of one database: the check, the notes on a marker beside its set
  // (interrupted, or kept copies of old files left over), the set's times.
  struct Found {
    DatabaseCheck check;
    std::string interrupted;
    std::string kept_copies;
    SetTimes times;
  };

  // Waits for database `number`'s result, calling `waiting` with its lines read so far about
  // every kLook meanwhile. Rethrows what its check threw (BatchInterrupted).
  Found wait_for(int number, const std::function<void(int)>& waiting) {
    Job& job = jobs_[static_cast<std::size_t>(number - 1)];
    std::unique_lock lock(mutex_);
    while (!job.done) {
      finished_.wait_for(lock, kLook);
      waiting(job.lines_read.load(std::memory_order_relaxed));
      // Past the time limit the run ends here, whatever a worker is waiting for.
      StopIfSignalled();
    }
    if (job.failure) {
      std::rethrow_exception(job.failure);
    }
    return std::move(job.result);
  }

 private:
  static constexpr std::chrono::milliseconds kLook{50};

  struct Job {
    Found result;
    std::exception_ptr failure;
    std::atomic<int> lines_read{0};
    bool done = false;  // guarded by mutex_
  };

  void work() {
    for (int index; (index = next_.fetch_add(1)) < catalogue_.database_count;) {
      Job& job = jobs_[static_cast<std::size_t>(index)];
      Found result;
      std::exception_ptr failure;
      try {
        StopIfSignalled();
        const DerivedSetNames& names = names_of(index + 1);
        result.check = CheckDatabase(catalogue_.entry(index + 1), names, &job.lines_read);
        // Looked for once the files have been read, here rather than by the thread that prints:
        // the look searches the directory, and the printing thread would do it for every
        // database one after the other once they are all checked.
        result.interrupted = interrupted_set_note(names, config_path_);
        result.kept_copies = kept_copies_note(names, config_path_);
        result.times = SetTimesOf(names);
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        job.result = std::move(result);
        job.failure = failure;
        job.done = true;
      }
      finished_.notify_all();
    }
  }

  const Catalogue& catalogue_;
  const std::string& config_path_;
  const std::vector<DerivedSetNames> sets_;
  std::vector<Job> jobs_;
  std::atomic<int> next_{0};
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<std::jthread> threads_;  // last: joined before the jobs go
};

int WorkersFor(int databases, int asked) {
  if (asked > 0) {
    return std::min(asked, std::max(databases, 1));
  }
  int processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(processors, 1, std::max(databases, 1));
}

// The words of a stale set: when its data file changed and when the set was built, to the
// nanosecond where both fall within one second.
std::string StaleWords(const DerivedSetNames& names, const SetTimes& times) {
  bool same_second = times.data_file->tv_sec == times.set->tv_sec;
  return "stale: " + names.data_file + " changed after the set was built (data file " +
         LocalTimeText(*times.data_file, same_second) + ", set " +
         LocalTimeText(*times.set, same_second) + ")";
}

void AddFileFindings(const DatabaseCheck& check, DatabaseOutcome& outcome) {
  if (!check.data_problem.empty()) {
    outcome.add(check.data_outcome == PassOutcome::kDataFileMissing ? Finding::kMissingDataFile
                                                                    : Finding::kBadDataFile);
    return;
  }
  for (const DerivedFileCheck& file : check.files) {
    switch (file.state) {
      case DerivedFileState::kSame:
        break;
      case DerivedFileState::kMissing:
        outcome.add(Finding::kMissingSet);
        break;
      case DerivedFileState::kDiffers:
        outcome.add(Finding::kDiffers);
        break;
      case DerivedFileState::kUnreadable:
        outcome.add(Finding::kUnreadableSet);
        break;
    }
  }
}

// Everything the check found of one database, with the plain report's words.
DatabaseOutcome Gather(const DerivedSetNames& names, const CheckJobs::Found& found,
                       const std::optional<std::string>& unsaved) {
  DatabaseOutcome outcome;
  outcome.name = names.database_name;
  outcome.lines = found.check.lines;
  outcome.times = found.times;
  AddFileFindings(found.check, outcome);
  // A marker beside the set: whatever the files hold now, a run stopped while it replaced
  // them, and the operator must hear of that and of the run that repairs them.
  std::string detail = DescribeCheck(found.check);
  if (!found.interrupted.empty()) {
    outcome.add(Finding::kInterrupted);
    detail = found.interrupted;
  }
  // A set half replaced has the times of two builds; the repair comes first.
  if (found.interrupted.empty() && IsStale(found.times)) {
    outcome.add(Finding::kStale);
    detail = detail == kUpToDate
                 ? StaleWords(names, found.times) + ", though its files still match it"
                 : detail + "; " + StaleWords(names, found.times);
  }
  if (!found.kept_copies.empty()) {
    outcome.add(Finding::kKeptCopies);
    detail += "; " + found.kept_copies;
  }
  // An edit kept only in its recovery copy is work the door does not have yet: a warning
  // for whoever watches the check, whatever the derived files hold.
  if (unsaved) {
    outcome.add(Finding::kUnsavedEdit);
    detail += "; " + UnsavedEditVerdict(*unsaved);
  }
  if (outcome.findings.empty()) {
    outcome.add(Finding::kWhole);
  }
  outcome.detail = std::move(detail);
  return outcome;
}

// The check of every database into `outcome`, the plain lines printed as they come. Returns
// the run's plain status.
int CheckAll(const std::string& config_path, const BatchStreams& io, std::ostream& progress_stream,
             const BatchOptions& options, int workers, RunOutcome& outcome) {
  Catalogue catalogue;
  FileStatus read = read_configuration(config_path, catalogue);
  if (!read.ok()) {
    io.err << kReportPrefix << read.cause << "\n";
    outcome.stop = RunStop::kUnusable;
    outcome.stop_cause = read.cause;
    return exit_status::kUsage;
  }
  const bool plain = options.format == ReportFormat::kPlain;
  ProgressLine progress(progress_stream, io.show_progress);
  int status = exit_status::kSuccess;
  try {
    CheckJobs jobs(catalogue, config_path);
    jobs.start(WorkersFor(catalogue.database_count, workers));
    for (int i = 1; i <= catalogue.database_count; ++i) {
      const DerivedSetNames& names = jobs.names_of(i);
      progress.start(names.database_name);
      CheckJobs::Found found = jobs.wait_for(i, [&progress](int lines) { progress.update(lines); });
      progress.clear();
      DatabaseOutcome& database =
          outcome.databases.emplace_back(Gather(names, found, UnsavedEditTime(names)));
      if (plain) {
        io.out << database.name << ": " << database.detail << "\n";
        io.out.flush();
      }
      if (database.status() != Finding::kWhole) {
        status = exit_status::kFailure;
      }
    }
  } catch (const BatchInterrupted& interrupted) {
    progress.clear();
    io.out.flush();
    outcome.stop = RunStop::kSignalled;
    outcome.stop_cause =
        std::string("ended by signal SIG") + sigabbrev_np(interrupted.signal_number());
    io.err << kReportPrefix << outcome.stop_cause << "\n";
    return exit_status::kSignalBase + interrupted.signal_number();
  } catch (const BatchTimedOut&) {
    progress.clear();
    io.out.flush();
    outcome.stop = RunStop::kTimedOut;
    outcome.stop_cause = TimeLimitCause(options);
    io.err << kReportPrefix << outcome.stop_cause << "\n";
    return exit_status::kFailure;
  }
  return status;
}

}  // namespace

int RunCheck(const std::string& config_path, const BatchStreams& given, const BatchOptions& options,
             int workers) {
  VisibleStreams visible(given);
  const BatchStreams& io = visible.streams();
  RunOutcome outcome;
  outcome.configuration = config_path;
  outcome.started = RealTimeNow();
  int status = exit_status::kSuccess;
  {
    // A check as root on another user's configuration reads only what that user could; the
    // metrics file, which the command line names, is written after, as the one who runs it.
    ConfigurationOwnerScope acting_for;
    BatchDeadline deadline(options.time_limit);
    status = CheckAll(config_path, io, visible.progress_stream(), options, workers, outcome);
  }
  outcome.ended = RealTimeNow();
  return FinishRun(outcome, options, io, status);
}

}  // namespace tovmu
