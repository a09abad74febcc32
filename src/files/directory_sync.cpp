// The directory sync on the system; when it runs is its callers' business.
#include "files/directory_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include "files/file_path.h"
#include "files/owned_descriptor.h"
#include "files/rename_step.h"

namespace tovmu {

void SyncDirectoryOf(const std::string& path) {
  OwnedDescriptor directory(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.is_open()) {
    SyncThroughStep(directory.get(), DirectoryOf(path));
  }
}

}  // namespace tovmu
