// Placeholder until the terminal display lands: runs nothing interactive.
#include <cstdio>
#include <string>
#include <vector>

#include "dbfiles/program.h"
#include "platform/clock.h"
#include "platform/headless_display.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  tovmu::HeadlessDisplay display;
  tovmu::SystemClock clock;
  tovmu::Machine machine(display, clock);
  return tovmu::RunProgram(machine, arguments).status;
}
