// A file descriptor with one owner, closed when the owner lets it go: at the end of a scope,
// when another descriptor is put in its place, or by close(), which reports. Moves hand the
// descriptor on and leave the source empty, so a class holding one moves with defaulted
// operators and no path can leak it or close it twice. A directory read entry by entry is
// directory_stream.h's business. Below this layer, the platform's wake pipe closes its own:
// its numbers are the signal handlers' plain data.
#pragma once

#include <utility>

namespace tovmu {

class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  // Takes `fd` over; a negative one (a failed open) is no descriptor.
  explicit OwnedDescriptor(int fd) noexcept : fd_(fd < 0 ? -1 : fd) {}
  ~OwnedDescriptor() { reset(); }
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : fd_(other.release()) {}
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
    reset(other.release());
    return *this;
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

  // The descriptor, still owned here; -1 when there is none.
  int get() const noexcept { return fd_; }
  bool is_open() const noexcept { return fd_ >= 0; }
  // Hands the descriptor to a caller who closes it; this one is left empty.
  [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }
  // Closes the descriptor held (silently, see below) and takes `fd` over in its place.
  void reset(int fd = -1) noexcept;
  // Closes the descriptor and reports whether that went well, for a file whose last writes a
  // file system may fail only at its close. false with errno set when close(2) failed. The
  // descriptor is given up either way: the system frees its number even when the close fails,
  // and a second try could close a file opened meanwhile under the same number. Having none,
  // it is true.
  [[nodiscard]] bool close() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace tovmu
