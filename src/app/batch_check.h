// `tovmu --check CONFIG`: whether each database's three derived files are exactly what its data
// file gives today, found by the index build's own pass over the data file
// (doorfiles/record_pass.h), whose pieces of records go to a comparison with the next bytes of
// the files on disk instead of to the replacement files, so nothing is held in memory beyond a
// piece and nothing is written. The databases are
// independent, so they are checked side by side on worker threads; the verdicts still come out
// in catalogue order. Rebuilding is batch_reindex.h.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "app/batch_io.h"
#include "app/batch_options.h"
#include "catalogue/catalogue.h"
#include "doorfiles/derived_set_names.h"
#include "doorfiles/record_pass.h"

namespace tovmu {

enum class DerivedFileState {
  kSame,        // byte for byte what the data file gives
  kMissing,     // no such file
  kDiffers,     // another length or other bytes
  kUnreadable,  // there, but it could not be read (a directory, no permission, a read error)
};

struct DerivedFileCheck {
  std::string name;  // as the index builder names it: base name + ".dat", ".idx" or ".inx"
  DerivedFileState state = DerivedFileState::kSame;
  std::size_t record_length = 0;
  std::uint64_t expected_size = 0;  // bytes the data file gives
  std::uint64_t actual_size = 0;    // bytes the file has (kSame, kDiffers)
  // kDiffers: offset of the first byte that differs; when one is the start of the other, the
  // shorter one's size.
  std::uint64_t first_difference = 0;
  std::string cause;  // kUnreadable: why
};

struct DatabaseCheck {
  // Why the data file itself could not give the derived files (missing, more than 32,767
  // lines, unreadable); empty when it was read whole. The derived files are then not judged.
  std::string data_problem;
  PassOutcome data_outcome = PassOutcome::kDone;  // which kind of problem that is
  std::array<DerivedFileCheck, 3> files;  // the record file, the primary and secondary index
  int lines = 0;                          // data lines read

  bool up_to_date() const;
};

// Compares the entry's derived files with what its data file gives, reading each file once.
// `lines_read`, when given, is kept up to date every few hundred lines for a progress line that
// another thread shows. Throws BatchInterrupted after an ending signal.
DatabaseCheck CheckDatabase(const CatalogueEntry& entry, std::atomic<int>* lines_read = nullptr);
// The same for a walk that has the entry's names (`names`) already.
DatabaseCheck CheckDatabase(const CatalogueEntry& entry, const DerivedSetNames& names,
                            std::atomic<int>* lines_read = nullptr);

// The verdict on the files as the check prints it after the database's name: "up to date";
// "missing: " and the files; "differs: " and each file with how it differs; or the data file's
// problem.
std::string DescribeCheck(const DatabaseCheck& check);

// Reads and validates the configuration file as the start-up does, without creating or
// rewriting it, and checks every database: its files against what its data file gives, its
// set's times (stale: the data file changed after the build, doorfiles/set_times.h), a marker
// of a run stopped while it replaced the set, copies of old files left beside it, an unsaved
// edit. In the plain form it prints one "NAME: verdict" line per database on io.out as each is
// known; in the nagios and JSON forms one line or one document once all are known
// (nagios_report.h, json_report.h), nothing else on io.out. With options.metrics_path the
// figures go to that file too (metrics_file.h), before the report; a file that cannot be
// written is said on io.err and fails the run. Control codes in what it prints are shown in
// their visible form (app/visible_streams.h). Takes no lock. `workers` is how many databases
// are checked at a time; 0 lets the machine's processors decide.
//
// Returns, plain and JSON: kSuccess when all are up to date (or there are none), kFailure
// otherwise (a check past options.time_limit included), kUsage when the configuration file
// cannot be used, kSignalBase + n after signal n. Nagios: the plugin's status, 0 to 3.
int RunCheck(const std::string& config_path, const BatchStreams& io,
             const BatchOptions& options = {}, int workers = 0);

}  // namespace tovmu
