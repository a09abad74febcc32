#include "platform/terminal_controls.h"

#include <cwchar>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/cp437.h"
#include "platform/terminfo_capability.h"

namespace tovmu {
namespace {

std::string Capability(const char* name) {
  const char* value = StringCapability(name);
  return value != nullptr ? WithoutPadding(value) : std::string();
}

bool Flag(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

// Every glyph takes one cell: the painter counts columns by cells.
bool GlyphsAreNarrow() {
  for (int code = 0; code < 256; ++code) {
    if (::wcwidth(static_cast<wchar_t>(GlyphOf(static_cast<std::uint8_t>(code)))) != 1) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string WithoutPadding(const std::string& control) {
  std::string plain;
  for (std::size_t k = 0; k < control.size(); ++k) {
    if (control.compare(k, 2, "$<") == 0) {
      std::size_t end = control.find('>', k);
      if (end != std::string::npos) {
        k = end;
        continue;
      }
    }
    plain += control[k];
  }
  return plain;
}

TerminalControls ReadTerminalControls(ColourDepth depth, bool output_adds_return,
                                      const std::string& insert_cell) {
  TerminalControls controls;
  controls.depth = depth;
  controls.cursor_address = Capability("cup");
  controls.column_address = Capability("hpa");
  controls.row_address = Capability("vpa");
  controls.cursor_right = Capability("cuf");
  controls.carriage_return = Capability("cr");
  // A line feed that only moves down (cud1 is it) reaches column 1 with a return before it;
  // the tty adds that return itself under ONLCR, so that it must not be sent twice.
  if (Capability("cud1") == "\n" && controls.carriage_return == "\r") {
    controls.next_line = output_adds_return ? "\n" : "\r\n";
  }
  controls.clear_to_line_end = Capability("el");
  controls.clear_to_screen_end = Capability("ed");
  controls.erase_cells = Capability("ech");
  controls.insert_cell = insert_cell;
  controls.delete_lines = Capability("dl");
  controls.insert_lines = Capability("il");
  controls.delete_line = Capability("dl1");
  controls.insert_line = Capability("il1");
  controls.foreground = Capability("setaf");
  controls.background = Capability("setab");
  controls.default_colours = Capability("op");
  controls.attributes_off = Capability("sgr0");
  controls.bold = Capability("bold");
  controls.blink = Capability("blink");
  controls.reverse = Capability("rev");
  controls.erases_in_background = Flag("bce");

  const bool colours = depth == ColourDepth::kMonochrome ||
                       (!controls.foreground.empty() && !controls.background.empty());
  // Writing the last column of a row must leave the cursor there (xenl) or not wrap at all;
  // magic-cookie attributes take up cells of their own, which the painter does not count.
  const bool last_column_safe = !Flag("am") || Flag("xenl");
  const bool cookies = tigetnum(const_cast<char*>("xmc")) > 0;
  controls.usable = !controls.cursor_address.empty() && !controls.carriage_return.empty() &&
                    !controls.attributes_off.empty() && colours && last_column_safe && !cookies &&
                    GlyphsAreNarrow();
  return controls;
}

}  // namespace tovmu
