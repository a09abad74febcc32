// The index build without a screen: one pass over a database's data file (record_pass.h) that
// replaces its three derived files as one set (derived_set.h), under the set's lock, after the
// repair of a set an earlier run left half replaced. What the caller shows while it runs and
// how it tells a failure are its own: the interactive build (operations/index_builder.h) shows the
// line counter, takes the quit-key step and hands a failure to the error handler; --reindex
// (app/batch_reindex.h) looks for signals, shows its progress line and reports in words.
#pragma once

#include <functional>

#include "catalogue/catalogue.h"
#include "doorfiles/derived_set_names.h"
#include "doorfiles/record_pass.h"

namespace tovmu {

// What the caller does while a build runs. Either may throw to stop the build (the quit key, a
// signal): the temporary files then go with the unwinding and the old set stays whole.
struct BuildWatch {
  // While the set lock is waited for.
  std::function<void()> step;
  // The lines read so far, as RunRecordPass gives them: before each piece of the data file is
  // read (a long line takes many), 0 first. The pass's own step while it reads.
  LineCallback line_read;
};

// Builds the derived files of `entry`, whose names are `names`, from its data file. New files
// are written beside the old ones under temporary names and installed as one set only when all
// three are complete, so a stop, a failure, a full disk or a failed rename leaves the old three
// as they were; a link standing at a derived file's name is replaced, never written through.
// The caller holds the configuration lock; the set's lock is taken here for the whole build,
// waiting a bounded time for another copy that builds the same files, and a save's rebuild
// note (rebuild_pending.h) goes once the new set is installed.
//
// kDone: the set is installed, `lines` is the number of records. kDataFileMissing,
// kTooManyLines: nothing was changed. kFailed: the status names the file and the reason, its
// cause ending in "; the old files were kept" where the failure came before the set's install
// (except for a missing file, 53, whose cause stays as the file service gave it); the
// location is the error handler's number of the step.
PassResult BuildDerivedSet(const DerivedSetNames& names, const CatalogueEntry& entry,
                           const BuildWatch& watch);

}  // namespace tovmu
