// One copy of the program at a time changes a configuration and the files it lists. Every menu
// operation that may rewrite the configuration file or replace derived or data files runs
// here: under the configuration lock (files/configuration_lock.h), on a catalogue read again
// when another session changed the file since this one read it, so that its change is never
// thrown away by this session's next rewrite.
#pragma once

#include <functional>

#include "catalogue/catalogue.h"
#include "shell/session.h"

namespace tovmu {

// Takes the lock, refreshes the catalogue and runs the operation, holding the lock until it
// returns or the program ends. When another copy holds the lock, or the lock or the changed
// file cannot be taken, it says so, waits for a key and returns without running it: nothing is
// listed or changed.
void run_locked(Session& session, Catalogue& catalogue, const std::function<void()>& operation);

// At start-up, once the catalogue is read: finishes or puts back any set of derived files that
// a stopped run left half replaced (the catalogue's, and any other whose marker stands beside
// them), tells the operator what was done, and rebuilds the index files of a database whose
// data file a stopped run saved without rebuilding them. Another copy that holds the lock is
// working on those files, so then nothing is touched.
void repair_derived_sets(Session& session, Catalogue& catalogue);

// At the start, after the repairs: one note naming every database whose data file has a
// recovery copy of the running user's (an edit that was never saved), with the copy's time.
// Nothing when there is none. Takes no lock: it only reads.
void note_unsaved_edits(Session& session, const Catalogue& catalogue);

}  // namespace tovmu
