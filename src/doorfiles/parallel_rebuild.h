// Several databases' derived sets rebuilt side by side: each set through the build of one
// database (derived_build.h) on a worker thread, under its own set lock, so that one set's
// reading and record pass run while another's files are synced to disk. The results come back
// in the order the sets were given, for the caller to report (app/batch_reindex.cpp); what a
// build does and what it leaves on a stop or a failure is the build's own, unchanged.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "catalogue/catalogue.h"
#include "doorfiles/derived_set_names.h"
#include "doorfiles/record_pass.h"

namespace tovmu {

// One database to rebuild; both are the caller's and outlive the rebuild.
struct SetRebuild {
  const CatalogueEntry& entry;
  const DerivedSetNames& names;
};

struct SideBySideResult {
  // Each set's build, in the order given; empty for a set whose build a stop ended or kept
  // from starting (its old files are as they were, or finished by the next run's repair).
  std::vector<std::optional<PassResult>> built;
  // What stopped the run (the first exception a build's step threw, a signal), when something
  // did; the caller rethrows it once it has reported the sets that were built.
  std::exception_ptr stopped;
  // The builds that were running when the stop came and were ended by it.
  int in_flight = 0;
};

// The threads a rebuild of `sets` sets takes: one per processor the process may run on, since
// a build's pass over its data file keeps one processor busy, but at least four, since a build
// then waits for the disk, and meanwhile others can run; never more than there are sets, and at
// least one.
int RebuildThreadsFor(int sets);

// Rebuilds the sets on `threads` worker threads (RebuildThreadsFor). Sets that would take the
// same set lock (two databases whose derived files are the same three files) are built one
// after the other in the order given, on one thread, so the last of them decides what the files
// hold, as it does when every set is built in turn. `step` is each build's step (BuildWatch's
// step and the pass's before each piece), called on the workers: when it throws, that build
// ends as a stopped build does, every other build in flight ends at its next step, no further
// one starts, and the exception comes back in `stopped`. A build that finds the disk full
// while others were building beside it is tried again once they are all done, alone, one such
// set after another: the room may have been theirs, and as when the sets are built in turn,
// only a set that does not fit by itself fails. `waiting`, on the calling thread, is
// told the lines read so far by all the builds together, about every 50 ms until they are all
// done. The caller holds the configuration lock.
SideBySideResult RebuildSetsSideBySide(std::span<const SetRebuild> sets, int threads,
                                       const std::function<void()>& step,
                                       const std::function<void(int lines)>& waiting);

}  // namespace tovmu
