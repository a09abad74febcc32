// The name of a file made to be renamed into place later, removed when its owner lets it go
// before that (a quit, an error, another file put in its place), so that no path leaves it
// behind; keep() says the file has been put in place and stays. Moves hand the name on and
// leave the source empty, so a class holding one moves with defaulted operators. The writer
// that makes such a file is replacement_file.h.
#pragma once

#include <string>
#include <utility>

namespace tovmu {

class TemporaryPath {
 public:
  TemporaryPath() = default;
  // Owns the file at `path`, which the caller has just created.
  explicit TemporaryPath(std::string path) : path_(std::move(path)) {}
  ~TemporaryPath() { remove(); }
  TemporaryPath(TemporaryPath&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TemporaryPath& operator=(TemporaryPath&& other) noexcept {
    if (this != &other) {
      remove();
      path_ = std::exchange(other.path_, {});
    }
    return *this;
  }
  TemporaryPath(const TemporaryPath&) = delete;
  TemporaryPath& operator=(const TemporaryPath&) = delete;

  // The file's path; empty when none is owned.
  const std::string& path() const noexcept { return path_; }
  bool empty() const noexcept { return path_.empty(); }
  // Removes the file now. A failure is not reported: the file is then one that a later run
  // finds stale and removes. errno stays as it was, as it may hold the cause of the failure
  // that brought the removal about.
  void remove() noexcept;
  // The file is in place (renamed to its final name): nothing is left to remove.
  void keep() noexcept { path_.clear(); }

 private:
  std::string path_;
};

}  // namespace tovmu
