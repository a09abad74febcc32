#include "operations/add_database_wizard.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <string_view>

#include "catalogue/configuration_file.h"
#include "doorfiles/derived_files.h"
#include "doorfiles/new_data_file.h"
#include "files/number_format.h"
#include "operations/index_builder.h"
#include "platform/text_screen.h"
#include "shell/frame.h"
#include "shell/input_field.h"

namespace tovmu {
namespace {

constexpr int kWidthRow = 10;

constexpr std::string_view kIntroduction[] = {
    "Now we will define the field layout for this file.",
    "You should do a little homework to get the field layout done prior to",
    "continuing. There can be a maximum of 5 fields in a file. Two of these",
    "will be indexed. One of the indexed fields should be the manufacturer",
    "or another small (10-20 Characters) field which is used for searching",
    "and which can be combined with a second field to do a cross-search.",
};

constexpr std::string_view kSeparatorReminder[] = {
    "Remember to place a SPACE at the end of each field or at the beginning",
    "of the second and consecutive fields in your data input (text) file",
    "to seperate the items when displayed.",
};

constexpr std::string_view kDescriptionExample =
    "Enter a description of this file's purpose ie:`Computer products available now'";
constexpr std::string_view kHeadingExample =
    " Manufacturer       Item name / Description                               Price";
static_assert(kDescriptionExample.size() == 79 && kHeadingExample.size() == 79);

// The two index questions differ only in their rows and texts.
struct IndexQuestion {
  int clear_row;
  int clear_rows;
  int row;
  std::string_view field_prompt;
  std::string_view name_prompt;
};

constexpr IndexQuestion kFirstIndex = {
    10, 6, 11, "Enter the first field # to Index. : ", "Name this field i.e.'Manufacturer': "};
constexpr IndexQuestion kSecondIndex = {14, 7, 14, "Enter the second field # to Index. : ",
                                        "Name field ie: 'Item Name / Description': "};

std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

bool EndsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

constexpr std::string_view kLineEndRefused =
    "A line end (Ctrl-J) cannot be kept in the configuration file";
constexpr std::string_view kNameRefused =
    "The name must not be empty, begin with a blank or contain a comma";

// How the operator types a control code: Esc, Tab and DEL by their keys, the rest as Ctrl and
// the character 64 above it (Ctrl-A is 1, Ctrl-\ 28).
std::string ControlCodeName(unsigned char code) {
  switch (code) {
    case 9:
      return "Tab";
    case 27:
      return "Esc";
    case 127:
      return "DEL";
    default:
      return std::string("Ctrl-") + static_cast<char>(code + 64);
  }
}

bool IsControlCode(char c) {
  auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

// The field takes every key that is not a command to it, so Esc, Tab and the Ctrl letters
// arrive in the answer as their codes. They are refused here rather than in the field, where
// a selection or a yes/no answer holding one keeps the reading it has always had. Every text
// of the entry ends up in the configuration file, which the door reads and sends to its
// callers' terminals, where such a code would act (Ctrl-Z even ends the file for a reader
// that keeps to the DOS rules, ours included). A line end has its own words, as it would
// split the text's line. Empty when the text can be kept: the description and the heading
// are whole lines of the file, kept as typed.
std::string TextRefusal(const std::string& text) {
  if (!FitsAsLine(text)) {
    return std::string(kLineEndRefused);
  }
  auto code = std::find_if(text.begin(), text.end(), IsControlCode);
  if (code == text.end()) {
    return {};
  }
  return "A control code (" + ControlCodeName(static_cast<unsigned char>(*code)) +
         ") cannot be kept in the configuration file";
}

// The configuration file keeps index names as comma-separated items: reading one back skips
// leading blanks, stops at a comma, and for an empty one takes the next line's text instead,
// which shifts every later value of the file.
std::string NameRefusal(const std::string& name) {
  std::string refusal = TextRefusal(name);
  if (!refusal.empty()) {
    return refusal;
  }
  return FitsAsItem(name) ? std::string() : std::string(kNameRefused);
}

// A refused answer: a beep, the reason on the row below, and a key.
void Refuse(Session& session, std::string_view reason) {
  Console& console = session.console;
  console.beep();
  console.colour(colours::kLightCyan, colours::kBlue);
  console.print_line();
  console.print(reason);
  press_a_key(session);
}

// The prompt and its field on the current row, asked until the answer can be kept: a refusal
// beeps and shows why on the row below, waits for a key, and blanks the three rows it used.
std::string AskText(Session& session, std::string_view prompt, int width,
                    std::string (*refusal_of)(const std::string&)) {
  Console& console = session.console;
  int row = console.row();
  for (;;) {
    console.print(prompt);
    std::string text = input_field(session, width);
    std::string refusal = refusal_of(text);
    if (refusal.empty()) {
      return text;
    }
    Refuse(session, refusal);
    console.clear_rows(row, 3);
    console.locate(row, 1);
  }
}

void ShowHeader(Session& session, int number) {
  Console& console = session.console;
  console.colour(colours::kLightCyan, colours::kBlue);
  console.view_print(4, 5);
  console.cls();
  console.locate(4, 27);
  console.colour(colours::kYellow, colours::kMagenta);
  console.print("Configuring Database #");
  console.print_integer(number);
}

// The door reads a database's index files by the name up to its first ".", so a name whose
// base name is empty, or is another database's, would make two databases share (and overwrite)
// one set of files. Empty when the name can be taken.
std::string SharedFilesRefusal(const Catalogue& catalogue, int number, std::string_view name) {
  if (DerivedBaseName(name).empty()) {
    return "The name before its first \".\" names the index files; it must not be empty";
  }
  for (int other = 1; other <= catalogue.database_count; ++other) {
    const std::string& other_name = catalogue.entry(other).database_name;
    if (other != number && SameDerivedFiles(name, other_name)) {
      return "Database " + std::to_string(other) + " (" + other_name +
             ") already uses the index files " + DerivedBaseName(name) + ".dat, .idx, .inx";
    }
  }
  return {};
}

// A data file that is not there yet: said so below the name question, with the offer to start
// the database with an empty one. Whether the operator takes it (Enter = yes).
bool CreateWanted(Session& session, std::string_view data_file) {
  Console& console = session.console;
  console.print_line();
  console.print_line("The data file " + std::string(data_file) + " does not exist.");
  console.print("Create it empty ( ENTER ) = yes? ");
  return !AnswerIsNo(input_field(session, 1));
}

// Asked until the answer, upper-cased, ends in ".TXT", can be kept in the configuration file
// and gives the database index files of its own; the header is drawn again each time. A data
// file that is missing is offered to be made empty: "n" asks for the name again. Whether the
// entry's data file is to be made when the entry is accepted.
bool AskName(Session& session, const Catalogue& catalogue, CatalogueEntry& entry, int number) {
  Console& console = session.console;
  for (;;) {
    ShowHeader(session, number);
    console.view_print(6, 10);
    console.colour(colours::kLightCyan, colours::kBlue);
    console.cls();
    console.print_line();
    console.print("Enter Name of the Data Input File (MUST end with '.TXT'): ");
    entry.database_name = upper_case_key(input_field(session, 12));
    // The name is a file's name and a line of the configuration file.
    if (std::string refusal = TextRefusal(entry.database_name); !refusal.empty()) {
      Refuse(session, refusal);
      continue;
    }
    if (!EndsWith(entry.database_name, kDataFileEnding)) {
      continue;
    }
    std::string_view name(entry.database_name);
    std::string refusal =
        SharedFilesRefusal(catalogue, number, name.substr(0, name.size() - kDataFileEnding.size()));
    if (!refusal.empty()) {
      Refuse(session, refusal);
      continue;
    }
    switch (DataFileStateOf(name)) {
      case DataFileState::kPresent:
        return false;
      case DataFileState::kMissing:
        if (CreateWanted(session, name)) {
          return true;
        }
        continue;
      case DataFileState::kNoDirectory:
        Refuse(session, "The data file " + entry.database_name + " has no directory to go into");
        continue;
    }
  }
}

void ShowNameOnStatusRow(Session& session, const CatalogueEntry& entry) {
  Console& console = session.console;
  console.view_print(kStatusTitleRow, TextScreen::kRows);
  console.locate(kStatusTitleRow, 28);
  console.colour(colours::kYellow, colours::kMagenta);
  console.print("Configuring `" + entry.database_name + "'");
  console.colour(colours::kLightCyan, colours::kBlue);
}

void ShowIntroduction(Session& session) {
  Console& console = session.console;
  console.view_print(6, kWorkRegionBottom);
  console.cls();
  for (std::string_view line : kIntroduction) {
    console.print_line(line);
  }
  console.print_line();
  press_a_key_and_clear(session);
}

void DrawRuler(Session& session) {
  Console& console = session.console;
  console.cls();
  console.view_print(5, 7);
  for (int digit = 1; digit <= 8; ++digit) {
    console.locate(5, digit * 10);
    console.print(std::string(1, static_cast<char>('0' + digit)));
  }
  console.locate(6, 1);
  console.print(std::string(kMaxCombinedWidth, '-'));
  console.view_print(7, kWorkRegionBottom);
}

void AskFieldCount(Session& session, CatalogueEntry& entry) {
  Console& console = session.console;
  for (;;) {
    console.locate(8, 1);
    console.print_line();
    console.print("How many fields will this file use? (1-5): ");
    entry.field_count = NumericValue(input_field(session, 1));
    if (entry.field_count >= 1 && entry.field_count <= kMaxFields) {
      return;
    }
  }
}

// A refused width: the reason below the question, a key, and the question's rows blanked for
// the next try.
void RefuseWidth(Session& session, std::string_view reason) {
  Console& console = session.console;
  console.print_line();
  console.print_line();
  console.colour(colours::kYellow, colours::kRed);
  console.print(reason);
  console.colour(colours::kLightCyan, colours::kBlue);
  press_a_key(session);
  console.clear_rows(kWidthRow, 6);
}

// The running total on row 23 and the field's block in the layout bar on row 7.
void ShowWidthUsed(Session& session, int combined, int field, int width, int bar_column) {
  Console& console = session.console;
  int row = console.row();
  int column = console.column();
  console.locate(23, 24);
  console.colour(colours::kYellow, colours::kRed);
  console.print_integer(combined);
  console.print("characters used.");
  console.print_integer(kMaxCombinedWidth - combined);
  console.print("available.");
  // The line gets shorter when a count loses a digit: what the longer one left is blanked.
  console.colour(colours::kLightCyan, colours::kBlue);
  console.clear_to_row_end();
  console.locate(7, bar_column);
  console.colour(colours::kLightMagenta, field + 1);
  console.print(Blanks(width));
  console.colour(colours::kLightCyan, colours::kBlue);
  console.locate(row, column);
}

void AskWidths(Session& session, CatalogueEntry& entry) {
  Console& console = session.console;
  console.cls();
  int combined = 0;
  console.print_line();
  console.print_line();
  int bar_column = 1;
  for (int field = 1; field <= entry.field_count;) {
    console.locate(kWidthRow, 5);
    console.print("Enter the Number of Characters in field #");
    console.print_integer(field);
    console.print(" : ");
    int width = NumericValue(input_field(session, 2));
    // An index field narrower than one character would have no key at all, and a negative
    // width has no place in the layout bar.
    if (width < 1) {
      RefuseWidth(session, "Each field must be at least 1 character wide");
      continue;
    }
    if (combined + width > kMaxCombinedWidth) {
      RefuseWidth(session, "Your combined field lengths cannot exceed 79 characters");
      continue;
    }
    entry.field_width[static_cast<std::size_t>(field - 1)] = width;
    combined += width;
    ShowWidthUsed(session, combined, field, width, bar_column);
    bar_column += width;
    if (combined == kMaxCombinedWidth) {
      entry.field_count = field;
    }
    ++field;
  }
}

bool LayoutAccepted(Session& session) {
  Console& console = session.console;
  console.print_line();
  console.print_line();
  for (std::string_view line : kSeparatorReminder) {
    console.print_line(line);
  }
  console.print_line();
  console.print_line();
  console.print("Are you satisfied with this file's field layout (Y/N) :");
  Key key = read_single_key(session);
  return !AnswerIsNo(std::string(1, static_cast<char>(key.code)));
}

void AskDescription(Session& session, CatalogueEntry& entry) {
  Console& console = session.console;
  console.print_line();
  console.print_line(kDescriptionExample);
  entry.description = AskText(session, "Desc : ", 72, TextRefusal);
}

// A refused heading has its reason on row 10 and the pause on row 11, over the explanation, so
// the whole step is drawn again.
void AskHeading(Session& session, CatalogueEntry& entry) {
  Console& console = session.console;
  for (;;) {
    console.clear_rows(9, 12);
    console.locate(11, 1);
    console.print_line("Carefully, enter the Headings EXACTLY as you want them to appear when");
    console.print_line("Tovrel begins displaying items. Example below:");
    console.colour(colours::kYellow, colours::kMagenta);
    console.print(kHeadingExample);
    console.locate(9, 1);
    entry.heading = input_field(session, 79);
    std::string refusal = TextRefusal(entry.heading);
    if (refusal.empty()) {
      return;
    }
    Refuse(session, refusal);
  }
}

void AskIndexField(Session& session, const IndexQuestion& question, int field_count, int& field,
                   std::string& name) {
  Console& console = session.console;
  for (;;) {
    console.colour(colours::kLightCyan, colours::kBlue);
    console.clear_rows(question.clear_row, question.clear_rows);
    console.locate(question.row, 1);
    console.print(question.field_prompt);
    field = NumericValue(input_field(session, 1));
    if (field >= 1 && field <= field_count) {
      break;
    }
    Refuse(session, "Invalid Input!");
  }

  console.print_line();
  name = AskText(session, question.name_prompt, 35, NameRefusal);
}

bool ReenterWanted(Session& session) {
  Console& console = session.console;
  console.print_line();
  console.print("Do you need to reenter the data for this database (Y/N): ");
  Key key = read_single_key(session);
  return key.code == 'Y' || key.code == 'y';
}

// One pass over every question; false when the operator asks to start the entry again.
// `create_data_file` tells whether the operator asked for the data file to be made empty.
bool EntryAccepted(Session& session, const Catalogue& catalogue, CatalogueEntry& entry, int number,
                   bool& create_data_file) {
  Console& console = session.console;
  create_data_file = AskName(session, catalogue, entry, number);
  ShowNameOnStatusRow(session, entry);
  ShowIntroduction(session);
  DrawRuler(session);
  AskFieldCount(session, entry);
  AskWidths(session, entry);
  if (!LayoutAccepted(session)) {
    console.cls();
    return false;
  }
  AskDescription(session, entry);
  AskHeading(session, entry);
  AskIndexField(session, kFirstIndex, entry.field_count, entry.index_field_1, entry.index_name_1);
  AskIndexField(session, kSecondIndex, entry.field_count, entry.index_field_2, entry.index_name_2);
  if (ReenterWanted(session)) {
    console.cls();
    return false;
  }
  return true;
}

}  // namespace

void add_database(Session& session, Catalogue& catalogue) {
  int number = catalogue.database_count + 1;
  assert(number <= kMaxDatabases && "the catalogue has no room for another database");
  CatalogueEntry& entry = catalogue.entry(number);
  bool create_data_file = false;
  while (!EntryAccepted(session, catalogue, entry, number, create_data_file)) {
  }
  session.console.cls();
  // Made just before the build that reads it and the rewrite that names it, so a quit during
  // the questions leaves no file behind.
  if (create_data_file) {
    FileStatus created = CreateEmptyDataFile(entry.database_name);
    if (!created.ok()) {
      show_build_refusal(session, created.cause);
      return;
    }
  }
  entry.database_name.resize(entry.database_name.size() - kDataFileEnding.size());
  catalogue.database_count = number;
  if (!try_build_index_files(session, catalogue, number)) {
    catalogue.database_count = number - 1;
  }
}

}  // namespace tovmu
