/*
 * Passes the inherited machine, scripted keys included, straight to RunProgram.
 */
#include "harness/headless_program.h"

namespace tovmu::testing {

RunResult HeadlessProgram::run(const std::vector<std::string>& arguments) {
  return RunProgram(machine(), arguments);
}

}  // namespace tovmu::testing
