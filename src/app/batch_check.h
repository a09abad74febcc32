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
#include "catalogue/catalogue.h"
#include "doorfiles/derived_set_names.h"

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

// The verdict as the check prints it after the database's name: "up to date"; "missing: "
// and the files; "stale: " and each file with how it differs; or the data file's problem.
std::string DescribeCheck(const DatabaseCheck& check);

// Reads and validates the configuration file as the start-up does, without creating or
// rewriting it, and prints one "NAME: verdict" line per database on io.out. Returns kSuccess
// when all are up to date (or there are none), kFailure otherwise, kUsage when the
// configuration file cannot be used, kSignalBase + n after signal n. Control codes in what it
// prints are shown in their visible form (app/visible_streams.h). Takes no lock. `workers`
// is how many databases are checked at a time; 0 lets the machine's processors decide.
int RunCheck(const std::string& config_path, const BatchStreams& io, int workers = 0);

}  // namespace tovmu
