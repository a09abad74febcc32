#include "files/directory_stream.h"

namespace tovmu {

DirectoryStream::DirectoryStream(const char* path) : dir_(::opendir(path)) {}

// fdopendir owns the descriptor only once it has succeeded: until then it stays with the
// caller's owner, which closes it when the stream could not be made.
DirectoryStream::DirectoryStream(OwnedDescriptor directory) : dir_(::fdopendir(directory.get())) {
  if (dir_ != nullptr) {
    [[maybe_unused]] int handed_over = directory.release();
  }
}

const dirent* DirectoryStream::next() {
  return dir_ == nullptr ? nullptr : ::readdir(dir_.get());
}

void DirectoryStream::Closer::operator()(DIR* dir) const {
  ::closedir(dir);
}

}  // namespace tovmu
