/*
 * Turns a ScriptExhausted that leaves RunProgram into a flagged result; any other exception passes
 * on to the caller.
 */
#include "harness/headless_program.h"

namespace tovmu::testing {

HeadlessRunResult HeadlessProgram::run(const std::vector<std::string>& arguments) {
  try {
    return {RunProgram(machine(), arguments)};
  } catch (const ScriptExhausted&) {
    HeadlessRunResult exhausted;
    exhausted.script_exhausted = true;
    return exhausted;
  }
}

}  // namespace tovmu::testing
