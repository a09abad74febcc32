/*
 * Runs the program from its arguments to its end and turns each way of ending handled here into a
 * RunResult. The menu's operations are lambdas over one catalogue, which the configuration read
 * fills before the menu starts if the frame step returns true. Quitting, a program end and an
 * exhausted script arrive as exceptions, from whatever depth they were thrown.
 */
#include "dbfiles/program.h"

#include "catalogue/configuration_file.h"
#include "catalogue/database_list.h"
#include "dbfiles/add_database_wizard.h"
#include "dbfiles/index_builder.h"
#include "platform/program_end.h"
#include "shell/frame.h"
#include "shell/main_menu.h"

namespace tovmu {
namespace {

// The operations behind the menu, on the run's catalogue.
MenuOperations OperationsOn(Catalogue& catalogue) {
  MenuOperations operations;
  operations.read_configuration = [&catalogue](Session& session) {
    FileStatus status = read_configuration(session.config_path, catalogue);
    // A failed read ends the run with status 1 and the cause as its report, by way of the
    // ProgramEnd handler in RunProgram.
    if (!status.ok()) {
      throw ProgramEnd(1, false, "tovmu: " + status.cause);
    }
  };
  operations.database_count = [&catalogue] { return catalogue.database_count; };
  operations.list_databases = [&catalogue](Session& s) { list_databases(s, catalogue); };
  operations.build_index_files = [&catalogue](Session& s) { build_index_files(s, catalogue); };
  operations.add_database = [&catalogue](Session& s) { add_database(s, catalogue); };
  operations.delete_database = [&catalogue](Session& s) { delete_database(s, catalogue); };
  return operations;
}

}  // namespace

RunResult RunProgram(Machine& machine, const std::vector<std::string>& arguments) {
  Session session(machine);
  // Declared before the operations, whose lambdas refer to it, so that it outlives them.
  Catalogue catalogue;
  MenuOperations operations = OperationsOn(catalogue);
  try {
    check_command_line(session, arguments);
    if (redraw_frame(session)) {
      operations.read_configuration(session);
    }
    main_menu(session, operations);
  } catch (const QuitKeyPressed&) {
    // The session stands outside the try block because the quit handler still needs it here.
    quit_handler(session);
    return {};
  } catch (const ProgramEnd& end) {
    return {end.status(), end.keep_screen(), end.report(), false};
  } catch (const ScriptExhausted&) {
    return {0, false, {}, true};
  }
}

}  // namespace tovmu
