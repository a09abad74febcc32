// A directory open for reading its entries one by one (an owned DIR*), closed when its owner
// lets it go, so that no early return can leave it open. Moves hand it on. A descriptor of any
// other kind, a directory's for the *at calls included, is owned_descriptor.h's business.
#pragma once

#include <dirent.h>

#include <memory>

#include "files/owned_descriptor.h"

namespace tovmu {

class DirectoryStream {
 public:
  // A stream that holds no directory: every read of it ends at once.
  DirectoryStream() = default;
  // Opens the directory at `path`; is_open() says whether that worked, errno why not.
  explicit DirectoryStream(const char* path);
  // Reads the directory `directory` is open on. The stream takes the descriptor over when it
  // can; when it cannot (is_open() false), the descriptor is closed with `directory`.
  explicit DirectoryStream(OwnedDescriptor directory);

  bool is_open() const { return dir_ != nullptr; }
  // The next entry, valid until the next read; nullptr after the last one, or when none is
  // open.
  const dirent* next();

 private:
  struct Closer {
    void operator()(DIR* dir) const;
  };
  std::unique_ptr<DIR, Closer> dir_;
};

}  // namespace tovmu
