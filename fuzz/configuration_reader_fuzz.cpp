// Feeds arbitrary bytes to the configuration reader. Whatever it accepts must hold what the
// catalogue can hold, and must come back the same after a rewrite: written, read again and
// written again, byte for byte.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "catalogue/configuration_file.h"

namespace {

using tovmu::Catalogue;
using tovmu::CatalogueEntry;

// All checks in the run end here: a false condition prints its text and aborts, which libFuzzer
// reports as a crash. Unlike assert it stays active under NDEBUG, so calls that do real work, such
// as mkdtemp or write_configuration, can stand inside the condition.
void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "configuration reader fuzz: %s\n", what);
    std::abort();
  }
}

// Empty until Directory() has made the scratch directory; the exit handler reads the same string.
std::string& WorkDirectory() {
  static std::string directory;
  return directory;
}

void RemoveWorkDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(WorkDirectory(), ignored);
}

// A scratch directory for the two files, in memory where the system has one: every rewrite
// syncs to disk.
const std::string& Directory() {
  std::string& directory = WorkDirectory();
  if (directory.empty()) {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/tovmu-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    Require(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory");
    directory = pattern;
    // Registered after the static string was constructed, so at exit the handler runs before that
    // string is destroyed. An abort skips it and leaves the directory behind.
    std::atexit(RemoveWorkDirectory);
  }
  return directory;
}

// A file that cannot be opened gives an empty string.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compares field_width whole, including widths past field_count.
bool SameEntry(const CatalogueEntry& a, const CatalogueEntry& b) {
  return a.database_name == b.database_name && a.index_field_1 == b.index_field_1 &&
         a.index_name_1 == b.index_name_1 && a.index_field_2 == b.index_field_2 &&
         a.index_name_2 == b.index_name_2 && a.field_count == b.field_count &&
         a.field_width == b.field_width && a.description == b.description && a.heading == b.heading;
}

bool SameCatalogue(const Catalogue& a, const Catalogue& b) {
  if (a.database_count != b.database_count) {
    return false;
  }
  // Entries count from 1; equal counts were established first, so both catalogues hold entry i.
  for (int i = 1; i <= a.database_count; ++i) {
    if (!SameEntry(a.entry(i), b.entry(i))) {
      return false;
    }
  }
  const tovmu::DoorSettings& s = a.settings;
  const tovmu::DoorSettings& t = b.settings;
  return s.text_line_1 == t.text_line_1 && s.text_line_2 == t.text_line_2 &&
         s.text_line_3 == t.text_line_3 && s.text_line_4 == t.text_line_4 &&
         s.option_letter == t.option_letter && s.path_line == t.path_line && s.item_1 == t.item_1 &&
         s.item_2 == t.item_2 && s.text_line_5 == t.text_line_5 && s.text_line_6 == t.text_line_6 &&
         s.text_line_7 == t.text_line_7;
}

void CheckFits(const Catalogue& catalogue) {
  Require(catalogue.database_count >= 0 && catalogue.database_count <= tovmu::kMaxDatabases,
          "database count out of range");
  for (int i = 1; i <= catalogue.database_count; ++i) {
    const CatalogueEntry& e = catalogue.entry(i);
    Require(e.field_count >= 1 && e.field_count <= tovmu::kMaxFields, "field count");
    int total = 0;
    for (int k = 1; k <= e.field_count; ++k) {
      // Tested width by width, because a negative one could hide an excess in the sum: 90 and -20
      // give 70.
      Require(e.width_of(k) >= 1, "width below 1");
      total += e.width_of(k);
    }
    Require(total <= tovmu::kMaxCombinedWidth, "widths past 79");
    Require(e.index_field_1 >= 1 && e.index_field_1 <= e.field_count, "first index field");
    Require(e.index_field_2 >= 1 && e.index_field_2 <= e.field_count, "second index field");
  }
  const std::string& option = catalogue.settings.option_letter;
  // An empty option passes, and the size tests come first so that option[0] is the only character.
  // Only a to z is refused.
  Require(option.size() <= 1 && (option.empty() || option[0] < 'a' || option[0] > 'z'),
          "option letter");
  Require(!catalogue.settings.path_line.empty() && catalogue.settings.path_line.back() == '\\',
          "path line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = Directory() + "/input.cfg";
  const std::string output = Directory() + "/output.cfg";
  {
    // The inner scope closes the stream, so the bytes are flushed before the reader opens the
    // file; trunc drops the previous input.
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Catalogue catalogue;
  tovmu::FileStatus read = tovmu::read_configuration(input, catalogue);
  if (!read.ok()) {
    // Refusing an input is a normal result, provided the status says why.
    Require(!read.cause.empty(), "a refusal without a cause");
    return 0;
  }
  CheckFits(catalogue);

  Require(tovmu::write_configuration(output, catalogue).ok(), "an accepted file cannot be written");
  // Kept in memory because the second write replaces the same file.
  const std::string written = Contents(output);
  // A fresh object, so that values from the first read cannot mask something the written file
  // lost.
  Catalogue again;
  Require(tovmu::read_configuration(output, again).ok(), "a written file is refused");
  Require(SameCatalogue(catalogue, again), "a written file reads back different");
  Require(tovmu::write_configuration(output, again).ok(), "a rewrite fails");
  Require(Contents(output) == written, "a rewrite is not byte for byte the same");
  return 0;
}
