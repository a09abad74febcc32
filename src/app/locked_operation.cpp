#include "app/locked_operation.h"

#include <string>
#include <string_view>

#include "catalogue/configuration_file.h"
#include "doorfiles/derived_set.h"
#include "doorfiles/rebuild_pending.h"
#include "doorfiles/unsaved_edits.h"
#include "files/configuration_lock.h"
#include "operations/index_builder.h"
#include "shell/frame.h"
#include "shell/message_screen.h"

namespace tovmu {
namespace {

// Where the operation's messages begin in the cleared work region.
constexpr int kMessageRow = 10;

void ShowUnreadable(Session& session, const std::string& cause) {
  show_message_in_work_region(session, kMessageRow,
                              {"The configuration file was changed and cannot be read again, so",
                               "nothing was changed:", cause});
}

}  // namespace

void run_locked(Session& session, Catalogue& catalogue, const std::function<void()>& operation) {
  // A file changed on disk is read once before the lock is taken: when it is refused, nothing
  // is run, and no lock file is made for a configuration that cannot be used (one made is
  // never removed, see files/configuration_lock.h).
  if (configuration_changed_on_disk(session.config_path, catalogue)) {
    Catalogue probe;
    FileStatus readable = read_configuration(session.config_path, probe);
    if (!readable.ok()) {
      ShowUnreadable(session, readable.cause);
      return;
    }
  }
  ConfigurationLock lock;
  switch (lock.try_lock(session.config_path)) {
    case ConfigurationLock::Attempt::kTaken:
      break;
    case ConfigurationLock::Attempt::kHeldByAnother:
      show_message_in_work_region(
          session, kMessageRow,
          {"Another copy of TOVMU is working on " + session.config_path + ".",
           "Nothing was changed; try again when it has finished."});
      return;
    case ConfigurationLock::Attempt::kFailed:
      show_message_in_work_region(
          session, kMessageRow,
          {"The configuration file cannot be locked, so nothing was changed:",
           lock.failure().cause});
      return;
  }
  FileStatus refreshed = refresh_configuration(session.config_path, catalogue);
  if (!refreshed.ok()) {
    ShowUnreadable(session, refreshed.cause);
    return;
  }
  operation();
}

void repair_derived_sets(Session& session, Catalogue& catalogue) {
  ConfigurationLock lock;
  if (lock.try_lock(session.config_path) != ConfigurationLock::Attempt::kTaken) {
    return;
  }
  Console& console = session.console;
  const std::vector<DerivedSetNames> sets = DerivedSetNamesOf(catalogue);
  for (const DerivedSetRepair& repair :
       repair_all_derived_sets(sets, [&console] { console.machine().step(); })) {
    if (!repair.status.ok()) {
      show_message_in_work_region(
          session, kMessageRow,
          {"A set of index files that an earlier run left unfinished cannot be "
           "repaired yet:",
           repair.status.cause});
    } else {
      show_message_in_work_region(session, kMessageRow, {repair.report});
    }
  }
  // A data file saved by a run that was stopped before it rebuilt the index files: the build
  // it did not do is done now.
  for (int i = 1; i <= catalogue.database_count; ++i) {
    const DerivedSetNames& names = sets[static_cast<std::size_t>(i - 1)];
    const std::string& name = names.database_name;
    if (rebuild_pending(names)) {
      show_message_in_work_region(
          session, kMessageRow,
          {"A run that was saving the data file of " + name +
           " was stopped before it rebuilt the index files; they are rebuilt "
           "now from the data file as it is."});
      build_index_files(session, catalogue, i);
    }
  }
}

void note_unsaved_edits(Session& session, const Catalogue& catalogue) {
  std::string note = UnsavedEditsNote(UnsavedEditsOf(catalogue));
  if (!note.empty()) {
    show_message_in_work_region(session, kMessageRow, {note});
  }
}

}  // namespace tovmu
