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

// The controls read as terminfo names them.
struct NamedControl {
  std::string TerminalControls::*field;
  const char* name;
};
const NamedControl kNamedControls[] = {
    {&TerminalControls::cursor_address, "cup"},
    {&TerminalControls::column_address, "hpa"},
    {&TerminalControls::row_address, "vpa"},
    {&TerminalControls::cursor_right, "cuf"},
    {&TerminalControls::carriage_return, "cr"},
    {&TerminalControls::clear_to_line_end, "el"},
    {&TerminalControls::clear_to_screen_end, "ed"},
    {&TerminalControls::erase_cells, "ech"},
    {&TerminalControls::delete_lines, "dl"},
    {&TerminalControls::insert_lines, "il"},
    {&TerminalControls::delete_line, "dl1"},
    {&TerminalControls::insert_line, "il1"},
    {&TerminalControls::foreground, "setaf"},
    {&TerminalControls::background, "setab"},
    {&TerminalControls::default_colours, "op"},
    {&TerminalControls::attributes_off, "sgr0"},
    {&TerminalControls::bold, "bold"},
    {&TerminalControls::blink, "blink"},
    {&TerminalControls::reverse, "rev"},
};

}  // namespace

bool GlyphsAreNarrow() {
  for (int code = 0; code < 256; ++code) {
    if (::wcwidth(static_cast<wchar_t>(GlyphOf(static_cast<std::uint8_t>(code)))) != 1) {
      return false;
    }
  }
  return true;
}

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

namespace {

// The control for one cell: the terminal's own (`one`), else its control for several (`many`)
// filled in with 1; without padding, which would be sent as text. Empty where it has neither.
std::string OneCellControl(const char* one, const char* many) {
  if (const char* single = StringCapability(one)) {
    return WithoutPadding(single);
  }
  if (const char* several = StringCapability(many)) {
    const char* filled = tiparm(several, 1);
    return filled != nullptr ? WithoutPadding(filled) : std::string();
  }
  return {};
}

// The terminal's control that inserts one blank cell at the cursor, moving the rest of the row
// right, or empty where it has none or where ncurses' picture of the row could not follow it:
// magic-cookie attributes, insert padding, or glyphs wider than one cell.
std::string InsertOneCellControl() {
  int cookie_glitch = tigetnum(const_cast<char*>("xmc"));
  if (cookie_glitch > 0 || StringCapability("ip") != nullptr) {
    return {};
  }
  if (!GlyphsAreNarrow()) {
    return {};
  }
  return OneCellControl("ich1", "ich");
}

// The terminal's control that takes the cell at the cursor out, moving the rest of the row
// left, or empty where it has none or where cells are not counted one to a glyph.
std::string DeleteOneCellControl() {
  if (tigetnum(const_cast<char*>("xmc")) > 0 || !GlyphsAreNarrow()) {
    return {};
  }
  return OneCellControl("dch1", "dch");
}

}  // namespace

TerminalControls ReadTerminalControls(ColourDepth depth, bool output_adds_return) {
  TerminalControls controls;
  controls.depth = depth;
  for (const NamedControl& named : kNamedControls) {
    controls.*named.field = Capability(named.name);
  }
  // A line feed that only moves down (cud1 is it) reaches column 1 with a return before it;
  // the tty adds that return itself under ONLCR, so that it must not be sent twice.
  if (Capability("cud1") == "\n" && controls.carriage_return == "\r") {
    controls.next_line = output_adds_return ? "\n" : "\r\n";
  }
  controls.insert_cell = InsertOneCellControl();
  controls.delete_cell = DeleteOneCellControl();
  controls.erases_in_background = Flag("bce");

  const bool colours = depth == ColourDepth::kMonochrome ||
                       (!controls.foreground.empty() && !controls.background.empty());
  // Writing the last column of a row must leave the cursor there (xenl) or not wrap at all;
  // magic-cookie attributes take up cells of their own, which the painter does not count.
  const bool last_column_safe = !Flag("am") || Flag("xenl");
  const bool cookies = tigetnum(const_cast<char*>("xmc")) > 0;
  // A parameterised control that terminfo cannot fill in is taken as missing.
  for (std::string* control :
       {&controls.column_address, &controls.row_address, &controls.cursor_right,
        &controls.erase_cells, &controls.delete_lines, &controls.insert_lines, &controls.foreground,
        &controls.background}) {
    if (!control->empty() && tiparm(control->c_str(), 1) == nullptr) {
      control->clear();
    }
  }
  if (!controls.cursor_address.empty() &&
      tiparm(controls.cursor_address.c_str(), 1, 1) == nullptr) {
    controls.cursor_address.clear();
  }
  controls.usable = !controls.cursor_address.empty() && !controls.carriage_return.empty() &&
                    !controls.attributes_off.empty() && colours && last_column_safe && !cookies &&
                    GlyphsAreNarrow();
  return controls;
}

}  // namespace tovmu
