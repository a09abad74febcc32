// A fresh directory that becomes the current directory for a test's lifetime, and the CR LF
// form of the text files the program writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tovmu::testing {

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
