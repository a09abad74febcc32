// Databases for the tests of the batch modes, and the reference they are held to: the derived
// files that menu choice 1 of the whole program (run in-process) makes of the same data.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/batch_io.h"
#include "harness/configuration_fixture.h"
#include "harness/program_outcome.h"
#include "harness/scratch_directory.h"

namespace tovmu::testing {

struct DerivedBytes {
  std::string records, primary_index, secondary_index;
  bool operator==(const DerivedBytes&) const = default;
};

// Three databases of different layouts: PROD (widths 4, 3, 2; keys fields 1 and 2), Tools
// (10, 30, 8; keys 2 and 3; its files are Tools.TXT and Tools.dat ...) and PAINT.V2 (20, 50, 9;
// both keys field 1; files PAINT.V2.TXT and PAINT.dat ...).
std::vector<FixtureDatabase> BatchDatabases();

// Writes "t.cfg" for `databases` and a data file of `lines` lines for each, with lower-case
// keys, runs of equal keys, short, empty and over-long lines and a lone-CR line end. `seed`
// changes every line, so data files of two seeds give different derived files.
void WriteBatchFiles(const ScratchDirectory& dir, const std::vector<FixtureDatabase>& databases,
                     int lines, int seed = 0);
std::string BatchDataText(int lines, int seed);

// The derived files of a database as they are on disk; missing ones read as "<missing>".
DerivedBytes ReadDerived(const ScratchDirectory& dir, const FixtureDatabase& database);
// The base name of the derived files: the data file's name up to its first ".".
std::string DerivedBase(const FixtureDatabase& database);
void RemoveDerived(const ScratchDirectory& dir, const FixtureDatabase& database);

// Menu choice 1 on database `number` of "t.cfg" in the current directory, through the whole
// program in-process; the files it leaves, read back.
DerivedBytes BuildThroughMenu(const ScratchDirectory& dir,
                              const std::vector<FixtureDatabase>& databases, int number);

// Sets the modification time of the file `name` in the directory.
void SetModified(const ScratchDirectory& dir, const std::string& name, const std::timespec& time);

// The names in the directory, sorted; the lock files of the configuration, the sets and the
// edits left out.
std::vector<std::string> FilesIn(const ScratchDirectory& dir);

// Runs a batch mode in-process on streams of its own, the progress indicator allowed or not:
// `mode` is RunCheck or RunReindex with its other arguments bound.
ProgramOutcome RunBatchMode(const std::function<int(const BatchStreams&)>& mode,
                            bool show_progress = false);

}  // namespace tovmu::testing
