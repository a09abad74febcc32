#include "app/program.h"

#include "app/command_line.h"
#include "app/locked_operation.h"
#include "catalogue/catalogue.h"
#include "catalogue/configuration_file.h"
#include "files/configuration_owner.h"
#include "operations/add_database_wizard.h"
#include "operations/delete_database.h"
#include "operations/edit_database.h"
#include "operations/reindex_database.h"
#include "platform/program_end.h"
#include "shell/frame.h"
#include "shell/main_menu.h"
#include "shell/menu_operations.h"

namespace tovmu {
namespace {

bool HasRoom(const Catalogue& catalogue) {
  return catalogue.database_count < kMaxDatabases;
}

// The menu's operations on the run's catalogue: the program's composition root.
class CatalogueOperations final : public MenuOperations {
 public:
  // Both are kept by reference, so they must outlive this object; RunProgram declares them before
  // it.
  CatalogueOperations(Catalogue& catalogue, DirectVideo& video)
      : catalogue_(catalogue), video_(video) {}

  void reindex_database(Session& session) override {
    // The tovmu:: is needed, because inside the class the plain name finds this member and hides
    // the free function.
    run_locked(session, catalogue_, [&] { tovmu::reindex_database(session, catalogue_); });
  }
  bool can_add_database() const override { return HasRoom(catalogue_); }
  // Another session may have filled the catalogue since the menu looked.
  void add_database(Session& session) override {
    run_locked(session, catalogue_, [&] {
      // If the menu saw 9 entries and another copy then added one, the refresh brings the count to
      // 10 and nothing is run.
      if (HasRoom(catalogue_)) {
        tovmu::add_database(session, catalogue_);
      }
    });
  }
  void delete_database(Session& session) override {
    run_locked(session, catalogue_, [&] { tovmu::delete_database(session, catalogue_); });
  }
  void edit_database(Session& session) override {
    run_locked(session, catalogue_,
               [&] { tovmu::edit_database(session, catalogue_, video_, edit_state_); });
  }

 private:
  Catalogue& catalogue_;
  DirectVideo& video_;    // the run's one display state: detected once
  EditState edit_state_;  // the editor's record lives for the run, so its typing mode carries
};

}  // namespace

RunResult RunProgram(Machine& machine, const std::vector<std::string>& arguments) {
  Session session(machine);
  Catalogue catalogue;
  DirectVideo video(machine);
  CatalogueOperations operations(catalogue, video);
  // A run as root on another user's configuration reads and writes only where that user could.
  ConfigurationOwnerScope acting_for;
  try {
    check_command_line(session, arguments);
    redraw_frame(session, FrameMode::kStartUp);
    session.errors.check(read_configuration(session.config_path, catalogue),
                         error_location::kReadConfiguration);
    repair_derived_sets(session, catalogue);
    note_unsaved_edits(session, catalogue);
    main_menu(session, operations);
  } catch (const QuitKeyPressed&) {
    quit_handler(session);
    return {};
  } catch (const ProgramEnd& end) {
    return {end.status(), end.keep_screen(), end.report()};
  }
}

}  // namespace tovmu
