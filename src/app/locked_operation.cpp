#include "app/locked_operation.h"

#include <string>
#include <string_view>

#include "catalogue/configuration_file.h"
#include "dbfiles/derived_set.h"
#include "shell/configuration_lock.h"
#include "shell/frame.h"
#include "shell/message_screen.h"

namespace tovmu {
namespace {

constexpr int kMessageRow = 10;

// The work region cleared and the paragraphs from row 10 in whole words, then "Press a key".
void ShowMessage(Session& session, std::initializer_list<std::string_view> paragraphs) {
  Console& console = session.console;
  console.view_print(4, 23);
  console.colour(colours::kLightCyan, colours::kBlue);
  console.cls();
  console.locate(kMessageRow, 1);
  show_message(session, paragraphs);
}

}  // namespace

void run_locked(Session& session, Catalogue& catalogue, const std::function<void()>& operation) {
  ConfigurationLock lock;
  switch (lock.try_lock(session.config_path)) {
    case ConfigurationLock::Attempt::kTaken:
      break;
    case ConfigurationLock::Attempt::kHeldByAnother:
      ShowMessage(session, {"Another copy of TOVMU is working on " + session.config_path + ".",
                            "Nothing was changed; try again when it has finished."});
      return;
    case ConfigurationLock::Attempt::kFailed:
      ShowMessage(session, {"The configuration file cannot be locked, so nothing was changed:",
                            lock.failure().cause});
      return;
  }
  FileStatus refreshed = refresh_configuration(session.config_path, catalogue);
  if (!refreshed.ok()) {
    ShowMessage(session, {"The configuration file was changed and cannot be read again, so",
                          "nothing was changed:", refreshed.cause});
    return;
  }
  operation();
}

void repair_derived_sets(Session& session, const Catalogue& catalogue) {
  ConfigurationLock lock;
  if (lock.try_lock(session.config_path) != ConfigurationLock::Attempt::kTaken) {
    return;
  }
  for (int i = 1; i <= catalogue.database_count; ++i) {
    DerivedSetRepair repair = repair_derived_set(catalogue.entry(i).database_name);
    if (!repair.status.ok()) {
      ShowMessage(session, {"The index files of " + catalogue.entry(i).database_name +
                                " were left half replaced and cannot be repaired yet:",
                            repair.status.cause});
    } else if (!repair.report.empty()) {
      ShowMessage(session, {repair.report});
    }
  }
}

}  // namespace tovmu
