/*
 * Builds the input for batch-mode tests and gathers what a run leaves behind, so a test can
 * compare a batch result with the menu's. WriteBatchFiles lays down the configuration and data
 * files; BuildThroughMenu or a mode run by RunBatchMode then works on them. ReadDerived turns the
 * resulting files into comparable values, and RemoveDerived clears them between runs.
 */
#include "harness/batch_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "harness/directory_listing.h"
#include "harness/headless_program.h"

namespace tovmu::testing {

std::vector<FixtureDatabase> BatchDatabases() {
  FixtureDatabase prod = NarrowDatabase("PROD");
  FixtureDatabase tools;
  tools.name = "Tools";
  tools.widths = {10, 30, 8};
  tools.index_field_1 = 2;
  tools.index_field_2 = 3;
  FixtureDatabase paint;
  paint.name = "PAINT.V2";
  paint.widths = {20, 50, 9};
  paint.index_field_1 = 1;
  paint.index_field_2 = 1;
  return {prod, tools, paint};
}

std::string BatchDataText(int lines, int seed) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    std::string line;
    switch (i % 7) {
      case 0:
        break;  // an empty line
      case 1:
        line = "ab";  // ends inside the first field
        break;
      default:
        line = "mk" + std::to_string((i + seed) / 3) + " item number " + std::to_string(i * 7) +
               " Acme widget, blue " + std::string(static_cast<std::size_t>(i % 40), '=') + " $" +
               std::to_string(i + seed);  // up to past 80 characters
    }
    text += line;
    text += i % 11 == 0 ? "\r" : "\r\n";
  }
  return text;
}

void WriteBatchFiles(const ScratchDirectory& dir, const std::vector<FixtureDatabase>& databases,
                     int lines, int seed) {
  dir.write("t.cfg", ConfigurationText(databases));
  for (const FixtureDatabase& database : databases) {
    dir.write(database.name + ".TXT", BatchDataText(lines, seed));
  }
}

std::string DerivedBase(const FixtureDatabase& database) {
  // Without a dot, find gives npos and substr keeps the whole name: PAINT.V2 becomes PAINT, Tools
  // stays Tools.
  return database.name.substr(0, database.name.find('.'));
}

DerivedBytes ReadDerived(const ScratchDirectory& dir, const FixtureDatabase& database) {
  // A missing file becomes a value instead of an error, so two results that both lack a file
  // compare equal.
  auto read = [&dir](const std::string& name) {
    return dir.exists(name) ? dir.read(name) : std::string("<missing>");
  };
  std::string base = DerivedBase(database);
  return {read(base + ".dat"), read(base + ".idx"), read(base + ".inx")};
}

void RemoveDerived(const ScratchDirectory& dir, const FixtureDatabase& database) {
  std::string base = DerivedBase(database);
  for (const char* ending : {".dat", ".idx", ".inx"}) {
    // Removing a file that does not exist is no error, so this may run before anything was built.
    std::filesystem::remove(dir.path() / (base + ending));
  }
}

// `number` counts from 1 in the order of `databases`, which must be the order written to t.cfg.
// `dir` must be the current directory, because the program opens t.cfg by relative name.
DerivedBytes BuildThroughMenu(const ScratchDirectory& dir,
                              const std::vector<FixtureDatabase>& databases, int number) {
  HeadlessProgram program;
  program.press(keys::kEnter).answer("1").answer(std::to_string(number)).press(keys::kEnter);
  program.run({"t.cfg"});
  return ReadDerived(dir, databases[static_cast<std::size_t>(number - 1)]);
}

void SetModified(const ScratchDirectory& dir, const std::string& name, const std::timespec& time) {
  // UTIME_OMIT leaves the access time as it was.
  const std::timespec times[2] = {{0, UTIME_OMIT}, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / name).c_str(), times, 0), 0) << name;
}

std::vector<std::string> FilesIn(const ScratchDirectory& dir) {
  std::vector<std::string> names;
  for (const std::string& name : NamesIn(dir.path())) {
    // The configuration lock's file, the sets' and the edits' lock files stay once any locked
    // operation has run; they are not among the files the door reads.
    if (!name.ends_with(".cfg.lock") && !name.ends_with(".tovmu-lock") &&
        !name.ends_with(".tovmu-edit")) {
      names.push_back(name);
    }
  }
  return names;
}

ProgramOutcome RunBatchMode(const std::function<int(const BatchStreams&)>& mode,
                            bool show_progress) {
  std::ostringstream out;
  std::ostringstream err;
  ProgramOutcome outcome;
  outcome.status = mode(BatchStreams{out, err, show_progress});
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

}  // namespace tovmu::testing
