// Writing, finding and removing the rebuild note; what it is for is in rebuild_pending.h.
#include "doorfiles/rebuild_pending.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "doorfiles/derived_set_names.h"
#include "files/directory_sync.h"
#include "files/file_path.h"
#include "files/hidden_names.h"
#include "files/owned_descriptor.h"

namespace tovmu {
namespace {

constexpr std::string_view kEnding = ".tovmu-rebuild";
constexpr std::string_view kContent = "tovmu rebuild pending\n";

std::string NotePathFor(std::string_view base_name) {
  std::string base = NativeName(base_name);
  return HiddenPathBeside(ResolvePathToCreate(base), LastPartOf(base), kEnding);
}

bool NoteAt(const std::string& path) {
  struct stat info {};
  struct stat directory {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  return info.st_uid == 0 || info.st_uid == ::geteuid() ||
         (::stat(DirectoryOf(path).c_str(), &directory) == 0 && info.st_uid == directory.st_uid);
}

void RemoveNoteAt(const std::string& path) {
  if (NoteAt(path)) {
    ::unlink(path.c_str());
    SyncDirectoryOf(path);
  }
}

FileStatus MarkAt(const std::string& path) {
  // O_EXCL and O_NOFOLLOW: nothing that stands at the name is ever written through.
  OwnedDescriptor fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd.is_open()) {
    if (errno == EEXIST && NoteAt(path)) {
      return FileStatus::Ok();
    }
    return WriterFailure("write the rebuild note", path);
  }
  bool written = ::write(fd.get(), kContent.data(), kContent.size()) ==
                     static_cast<ssize_t>(kContent.size()) &&
                 ::fsync(fd.get()) == 0;
  // Some file systems report a failed write only when the file is closed.
  if (!fd.close() || !written) {
    FileStatus failure = WriterFailure("write the rebuild note", path);
    ::unlink(path.c_str());
    return failure;
  }
  SyncDirectoryOf(path);
  return FileStatus::Ok();
}

}  // namespace

std::string RebuildPendingPathFor(std::string_view database_name) {
  return NotePathFor(DerivedBaseName(database_name));
}

FileStatus mark_rebuild_pending(std::string_view database_name) {
  return MarkAt(RebuildPendingPathFor(database_name));
}

bool rebuild_pending(std::string_view database_name) {
  return NoteAt(RebuildPendingPathFor(database_name));
}

bool rebuild_pending(const DerivedSetNames& names) {
  return NoteAt(NotePathFor(names.base));
}

void clear_rebuild_pending(std::string_view database_name) {
  RemoveNoteAt(RebuildPendingPathFor(database_name));
}

void clear_rebuild_pending(const DerivedSetNames& names) {
  RemoveNoteAt(NotePathFor(names.base));
}

// The note's path is worked out once, for the look, the write and the removal.
RebuildNote::RebuildNote(std::string_view database_name)
    : path_(RebuildPendingPathFor(database_name)), written_(!NoteAt(path_) && MarkAt(path_).ok()) {}

RebuildNote::~RebuildNote() {
  if (written_) {
    RemoveNoteAt(path_);
  }
}

}  // namespace tovmu
