// Runs the real program in-process on the headless display: keys scripted in, screen cells,
// beeps and files out. Also a scratch directory that the test works in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dbfiles/program.h"
#include "platform/clock.h"
#include "platform/headless_display.h"
#include "platform/machine.h"
#include "shell/session.h"

namespace tovmu::testing {

class HeadlessProgram {
 public:
  explicit HeadlessProgram(bool colour = true) : display_(colour), machine_(display_, clock_) {}

  HeadlessDisplay& display() { return display_; }
  Machine& machine() { return machine_; }
  const TextScreen& screen() const { return machine_.screen(); }

  // Scripting: typed text, single keys, a line of text followed by ENTER.
  HeadlessProgram& type(std::string_view text);
  HeadlessProgram& press(Key key);
  HeadlessProgram& answer(std::string_view text);  // text, then ENTER

  RunResult run(const std::vector<std::string>& arguments);

  // Screen reading, rows and columns from 1. Characters are code-page-437 bytes.
  std::string row(int row) const;
  std::string text(int row, int column, int length) const;
  std::uint8_t attribute(int row, int column) const;
  int foreground(int row, int column) const { return attribute(row, column) & 15; }
  int background(int row, int column) const { return (attribute(row, column) >> 4) & 7; }
  // The rows with trailing blanks cut, joined by '\n': a readable golden screen.
  std::string dump() const;
  int beeps() const { return display_.beeps(); }

 private:
  HeadlessDisplay display_;
  ManualClock clock_;
  Machine machine_;
};

// A fresh directory that becomes the current directory for the test's lifetime.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, std::string_view bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Joins lines with CR LF after each: the form of every text file the program writes.
std::string CrLfLines(const std::vector<std::string>& lines);

}  // namespace tovmu::testing
