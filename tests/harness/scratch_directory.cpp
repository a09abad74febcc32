/*
 * Creates and enters a uniquely named temporary directory, then leaves and deletes it on
 * destruction. write and read use binary streams, so bytes such as CR LF pass unchanged, and both
 * throw when the file cannot be opened.
 */
#include "harness/scratch_directory.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tovmu::testing {

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tovmu-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a scratch directory");
  }
  path_ = pattern;
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Leaving comes before deleting, so the process does not stay in a removed directory; the
  // error_code overloads keep filesystem errors from being thrown out of the destructor.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + name);
  }
}

std::string ScratchDirectory::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + name);
  }
  std::ostringstream bytes;
  // An empty file sets failbit on bytes here, but str() still returns an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

bool ScratchDirectory::exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace tovmu::testing
