// The configuration file, shared with the door program: reading it into the catalogue with the
// refusals that keep the catalogue usable, and writing it back whole. The catalogue's own
// shape is in catalogue.h.
//
// Layout. A text file of lines, each ended by CR LF; N is the database count; 12 + 9 x N lines.
// Integers are written as the console prints them: a blank (or "-"), the digits, a blank (" 3 ").
// Per-database data is grouped by kind, not by database:
//
//   text_line_1                           whole line
//   text_line_2                           whole line
//   database_count                        integer, 0 to 10
//   N x 5 lines, for each entry:
//     database_name                       whole line (data file without ".TXT")
//     index_field_1                       integer, 1 to the entry's field count
//     index_name_1                        text item
//     index_field_2                       integer, 1 to the entry's field count
//     index_name_2                        text item
//   N x 2 lines, for each entry:
//     field_count                         integer, 1 to 5
//     widths                              field_count integers, "," between two, one more blank
//                                         before the line end: " 20 , 50 , 9  "; each at least
//                                         1, together at most 79
//   text_line_3, text_line_4              whole lines
//   N descriptions, then N headings       whole lines
//   option_letter                         whole line, kept as its first character upper-cased
//   path_line                             whole line, kept ending in "\"
//   item_1, item_2                        text items
//   text_line_5, text_line_6, text_line_7 whole lines
//
// Integers and text items are comma-separated items: leading blanks and line ends are skipped,
// so such a text cannot be empty or hold a comma, and loses its leading blanks. Lines after the
// last one are ignored.
#include "catalogue/configuration_file.h"

#include <optional>
#include <string_view>

#include "files/configuration_owner.h"
#include "files/file_path.h"
#include "files/integer_limits.h"
#include "files/number_format.h"
#include "files/replacement_file.h"
#include "files/text_input_file.h"

namespace tovmu {
namespace {

std::string OfDatabase(int number) {
  return " of database " + std::to_string(number);
}

// Reads one value after another and keeps the first failure, with a cause that names the
// file as the operator gave it, the line and the fault. A value is named by a noun and what it
// belongs to ("width", " of field 2 of database 1"), so the faulty value can stand between.
class ConfigurationReader {
 public:
  ConfigurationReader(TextInputFile& file, std::string name)
      : file_(file), name_(std::move(name)) {}

  const FileStatus& status() const { return status_; }
  int item_line() const { return file_.item_line(); }
  int lines_passed() const { return file_.lines_passed(); }
  bool item_ended_line() const { return file_.item_ended_line(); }

  bool line(const std::string& what, std::string& value) {
    return check_read(file_.read_line(value), what);
  }

  bool text_item(const std::string& what, std::string& value) {
    if (!check_read(file_.read_text_item(value), what)) {
      return false;
    }
    // Written back, an empty item would take the next line's text in its place.
    if (value.empty()) {
      return refuse(file_.item_line(), "the " + what + " is empty");
    }
    return true;
  }

  // An integer from low to high. A number too large for the file's 16-bit integers is refused
  // in the same words as any other number outside the range.
  bool integer(const std::string& noun, const std::string& of, int low, int high, int& value) {
    FileStatus read = file_.read_integer_item(value);
    if (read.error == error_number::kBadFileContent) {
      if (LooksLikeANumber(file_.item())) {
        return refuse_range(noun, file_.item(), of, low, high);
      }
      return refuse(file_.item_line(),
                    noun + " \"" + file_.item() + "\"" + of + " is not a whole number");
    }
    if (!check_read(read, noun + of)) {
      return false;
    }
    if (value < low || value > high) {
      return refuse_range(noun, std::to_string(value), of, low, high);
    }
    return true;
  }

  bool refuse(int line_number, const std::string& fault,
              int error = error_number::kBadFileContent) {
    status_ =
        FileStatus::Failure(error, name_ + ", line " + std::to_string(line_number) + ": " + fault);
    return false;
  }

 private:
  static bool LooksLikeANumber(const std::string& text) {
    std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return at < text.size() && text.find_first_not_of("0123456789", at) == std::string::npos;
  }

  bool refuse_range(const std::string& noun, const std::string& value, const std::string& of,
                    int low, int high) {
    return refuse(file_.item_line(), noun + " " + value + of + " is outside " +
                                         std::to_string(low) + " to " + std::to_string(high));
  }

  bool check_read(const FileStatus& read, const std::string& what) {
    if (read.ok()) {
      return true;
    }
    if (read.error == error_number::kInputPastEnd) {
      return refuse(file_.lines_passed() + 1, "the file ends before the " + what,
                    error_number::kInputPastEnd);
    }
    status_ = read;
    return false;
  }

  TextInputFile& file_;
  std::string name_;
  FileStatus status_;
};

// The line each database's two index fields were read from, to name in a refusal.
struct IndexFieldLines {
  std::array<int, kMaxDatabases> first{};
  std::array<int, kMaxDatabases> second{};
};

// The five lines of each database: name, index fields and index names. The index fields are
// judged once the field count is known (ReadFieldLayouts); `index_lines` keeps where they stood.
bool ReadNamesAndIndexes(ConfigurationReader& in, Catalogue& catalogue,
                         IndexFieldLines& index_lines) {
  for (int i = 1; i <= catalogue.database_count; ++i) {
    CatalogueEntry& e = catalogue.entry(i);
    const std::string of = OfDatabase(i);
    const auto at = static_cast<std::size_t>(i - 1);
    if (!in.line("name" + of, e.database_name)) {
      return false;
    }
    // A NUL byte would end the file's path and every message early.
    if (e.database_name.find('\0') != std::string::npos) {
      return in.refuse(in.lines_passed(), "the name" + of + " holds a NUL byte");
    }
    if (!in.integer("first index field", of, kLowestInteger, kHighestInteger, e.index_field_1)) {
      return false;
    }
    index_lines.first[at] = in.item_line();
    if (!in.text_item("first index name" + of, e.index_name_1) ||
        !in.integer("second index field", of, kLowestInteger, kHighestInteger, e.index_field_2)) {
      return false;
    }
    index_lines.second[at] = in.item_line();
    if (!in.text_item("second index name" + of, e.index_name_2)) {
      return false;
    }
  }
  return true;
}

// The two lines of each database: field count and widths; then its index fields, which stand
// before the field count in the file, are judged against it.
bool ReadFieldLayouts(ConfigurationReader& in, Catalogue& catalogue,
                      const IndexFieldLines& index_lines) {
  for (int i = 1; i <= catalogue.database_count; ++i) {
    CatalogueEntry& e = catalogue.entry(i);
    const std::string of = OfDatabase(i);
    const auto at = static_cast<std::size_t>(i - 1);
    if (!in.integer("field count", of, 1, kMaxFields, e.field_count)) {
      return false;
    }
    e.field_width.fill(0);
    int total = 0;
    for (int k = 1; k <= e.field_count; ++k) {
      int& width = e.field_width[static_cast<std::size_t>(k - 1)];
      if (!in.integer("width", " of field " + std::to_string(k) + of, 1, kMaxCombinedWidth,
                      width)) {
        return false;
      }
      total += width;
    }
    if (total > kMaxCombinedWidth) {
      return in.refuse(in.item_line(), "the widths" + of + " add up to " + std::to_string(total) +
                                           ", more than " + std::to_string(kMaxCombinedWidth));
    }
    // A width too many would be read as the next line's value and shift all the rest.
    if (!in.item_ended_line()) {
      return in.refuse(in.item_line(), "database " + std::to_string(i) +
                                           " has more widths than its field count " +
                                           std::to_string(e.field_count));
    }
    // The index fields stand before the field count in the file, so they are judged now.
    const int fields[] = {e.index_field_1, e.index_field_2};
    const int lines[] = {index_lines.first[at], index_lines.second[at]};
    for (int n = 0; n < 2; ++n) {
      if (fields[n] < 1 || fields[n] > e.field_count) {
        return in.refuse(lines[n], std::string(n == 0 ? "first" : "second") + " index field " +
                                       std::to_string(fields[n]) + of + " is outside 1 to " +
                                       std::to_string(e.field_count) + ", its field count");
      }
    }
  }
  return true;
}

// The door's texts and settings, the descriptions and the headings: the rest of the file.
bool ReadTextsAndSettings(ConfigurationReader& in, Catalogue& catalogue) {
  const int count = catalogue.database_count;
  DoorSettings& s = catalogue.settings;
  if (!in.line("third text line", s.text_line_3) || !in.line("fourth text line", s.text_line_4)) {
    return false;
  }
  for (int i = 1; i <= count; ++i) {
    if (!in.line("description" + OfDatabase(i), catalogue.entry(i).description)) {
      return false;
    }
  }
  for (int i = 1; i <= count; ++i) {
    if (!in.line("heading" + OfDatabase(i), catalogue.entry(i).heading)) {
      return false;
    }
  }
  std::string option;
  if (!in.line("option line", option) || !in.line("path line", s.path_line) ||
      !in.text_item("first item line", s.item_1) || !in.text_item("second item line", s.item_2) ||
      !in.line("fifth text line", s.text_line_5) || !in.line("sixth text line", s.text_line_6) ||
      !in.line("seventh text line", s.text_line_7)) {
    return false;
  }
  s.option_letter = upper_case_key(std::string_view(option).substr(0, 1));
  if (s.path_line.empty() || s.path_line.back() != '\\') {
    s.path_line += '\\';
  }
  return true;
}

// Everything after the database count, into `catalogue`, in the file's order; false with the
// reader's status set at the first fault.
bool ReadDatabasesAndSettings(ConfigurationReader& in, Catalogue& catalogue) {
  IndexFieldLines index_lines;
  return ReadNamesAndIndexes(in, catalogue, index_lines) &&
         ReadFieldLayouts(in, catalogue, index_lines) && ReadTextsAndSettings(in, catalogue);
}

// What would not read back as written, or would be refused when it is read: a line end inside
// a text splits it, an item text that is empty, blank or holds a comma shifts every later
// value, a leading blank is lost, and counts, widths and index fields have the reader's limits.
// Empty when all is well.
std::string UnwritableValue(const Catalogue& catalogue) {
  if (catalogue.database_count < 0 || catalogue.database_count > kMaxDatabases) {
    return "the database count " + std::to_string(catalogue.database_count) + " is outside 0 to " +
           std::to_string(kMaxDatabases);
  }
  auto bad_item = [](std::string_view text) { return !FitsAsItem(text); };
  for (int i = 1; i <= catalogue.database_count; ++i) {
    const CatalogueEntry& e = catalogue.entry(i);
    const std::string of = OfDatabase(i);
    if (e.field_count < 1 || e.field_count > kMaxFields) {
      return "the field count" + of + " is outside 1 to " + std::to_string(kMaxFields);
    }
    int total = 0;
    for (int k = 1; k <= e.field_count; ++k) {
      if (e.width_of(k) < 1) {
        return "a width" + of + " is below 1";
      }
      total += e.width_of(k);
    }
    if (total > kMaxCombinedWidth) {
      return "the widths" + of + " add up to more than " + std::to_string(kMaxCombinedWidth);
    }
    for (int field : {e.index_field_1, e.index_field_2}) {
      if (field < 1 || field > e.field_count) {
        return "an index field" + of + " is outside 1 to its field count";
      }
    }
    if (bad_item(e.index_name_1) || bad_item(e.index_name_2)) {
      return "an index name" + of + " is empty, begins with a blank or holds a comma";
    }
    if (!FitsAsLine(e.database_name) || !FitsAsLine(e.description) || !FitsAsLine(e.heading)) {
      return "a text" + of + " holds a line end";
    }
    if (e.database_name.find('\0') != std::string::npos) {
      return "the name" + of + " holds a NUL byte";
    }
  }
  const DoorSettings& s = catalogue.settings;
  if (bad_item(s.item_1) || bad_item(s.item_2)) {
    return "an item line is empty, begins with a blank or holds a comma";
  }
  for (const std::string* line :
       {&s.text_line_1, &s.text_line_2, &s.text_line_3, &s.text_line_4, &s.option_letter,
        &s.path_line, &s.text_line_5, &s.text_line_6, &s.text_line_7}) {
    if (!FitsAsLine(*line)) {
      return "a settings line holds a line end";
    }
  }
  return {};
}

// " 20 , 50 , 9  ": each width as the console prints it, "," between two, a closing blank.
std::string WidthsLine(const CatalogueEntry& e) {
  std::string line;
  for (int k = 1; k <= e.field_count; ++k) {
    line += FormatInteger(e.width_of(k));
    if (k < e.field_count) {
      line += ',';
    }
  }
  return line + ' ';
}

std::string ConfigurationBytes(const Catalogue& catalogue) {
  std::string out;
  auto put = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  const DoorSettings& s = catalogue.settings;
  const int count = catalogue.database_count;
  put(s.text_line_1);
  put(s.text_line_2);
  put(FormatInteger(count));
  for (int i = 1; i <= count; ++i) {
    const CatalogueEntry& e = catalogue.entry(i);
    put(e.database_name);
    put(FormatInteger(e.index_field_1));
    put(e.index_name_1);
    put(FormatInteger(e.index_field_2));
    put(e.index_name_2);
  }
  for (int i = 1; i <= count; ++i) {
    put(FormatInteger(catalogue.entry(i).field_count));
    put(WidthsLine(catalogue.entry(i)));
  }
  put(s.text_line_3);
  put(s.text_line_4);
  for (int i = 1; i <= count; ++i) {
    put(catalogue.entry(i).description);
  }
  for (int i = 1; i <= count; ++i) {
    put(catalogue.entry(i).heading);
  }
  for (const std::string* line : {&s.option_letter, &s.path_line, &s.item_1, &s.item_2,
                                  &s.text_line_5, &s.text_line_6, &s.text_line_7}) {
    put(*line);
  }
  return out;
}

}  // namespace

bool FitsAsLine(std::string_view text) {
  return text.find_first_of("\r\n") == text.npos;
}

bool FitsAsItem(std::string_view text) {
  return FitsAsLine(text) && !text.empty() && text.front() != ' ' && text.find(',') == text.npos;
}

FileStatus read_configuration(const std::string& path, Catalogue& catalogue) {
  TextInputFile file;
  FileStatus opened = file.open(path);
  if (!opened.ok()) {
    return opened;
  }
  // Whoever owns the file read bounds what a run as root does with the names it holds.
  BoundByConfigurationOwner(file.owner());
  // Read into a copy, so a refused file leaves nothing of itself in the catalogue.
  Catalogue read;
  ConfigurationReader in(file, path);
  if (!in.line("first text line", read.settings.text_line_1) ||
      !in.line("second text line", read.settings.text_line_2) ||
      !in.integer("database count", "", 0, kMaxDatabases, read.database_count) ||
      !ReadDatabasesAndSettings(in, read)) {
    return in.status();
  }
  read.on_disk = file.identity();
  catalogue = std::move(read);
  return FileStatus::Ok();
}

FileStatus write_configuration(const std::string& path, Catalogue& catalogue) {
  std::string fault = UnwritableValue(catalogue);
  if (!fault.empty()) {
    return FileStatus::Failure(error_number::kBadFileContent,
                               "cannot write " + path + ": " + fault);
  }
  ReplacementFile file;
  FileStatus status = file.create(path);
  if (status.ok()) {
    status = file.write(ConfigurationBytes(catalogue));
  }
  if (status.ok()) {
    status = file.install();
  }
  if (status.ok()) {
    catalogue.on_disk = file.identity();
  }
  return status;
}

bool configuration_changed_on_disk(const std::string& path, const Catalogue& catalogue) {
  std::string file = ResolveExistingPath(path);
  std::string followed;
  if (FollowTrustedLinks(file, followed).ok()) {
    file = followed;
  }
  std::optional<FileIdentity> now = IdentityOfPath(file);
  return !now.has_value() || !(*now == catalogue.on_disk);
}

FileStatus refresh_configuration(const std::string& path, Catalogue& catalogue, bool* reread) {
  bool changed = configuration_changed_on_disk(path, catalogue);
  if (reread != nullptr) {
    *reread = false;
  }
  if (!changed) {
    return FileStatus::Ok();
  }
  FileStatus status = read_configuration(path, catalogue);
  if (reread != nullptr) {
    *reread = status.ok();
  }
  return status;
}

}  // namespace tovmu
