// Runs the real program in-process on the headless machine: keys scripted in, screen cells,
// beeps and files out. The tests of the program as a whole use it; the layers below test their
// own parts on the headless machine alone (headless_machine.h).
#pragma once

#include <string>
#include <vector>

#include "app/program.h"
#include "harness/headless_display.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"

namespace tovmu::testing {

// How a run ended: the program's own end, or the key script running out while the program
// waited for a key (ScriptExhausted, harness/headless_display.h), which ends it as the
// operator walking away would, with status 0 and nothing reported.
struct HeadlessRunResult : RunResult {
  bool script_exhausted = false;
};

class HeadlessProgram : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;

  HeadlessProgram& type(std::string_view text) {
    HeadlessMachine::type(text);
    return *this;
  }
  HeadlessProgram& press(Key key) {
    HeadlessMachine::press(key);
    return *this;
  }
  HeadlessProgram& answer(std::string_view text) {
    HeadlessMachine::answer(text);
    return *this;
  }

  HeadlessRunResult run(const std::vector<std::string>& arguments);
};

}  // namespace tovmu::testing
