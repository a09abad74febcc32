// The steps of a build in their order: the set lock, the data file, the repair, the three
// temporary files, the pass, the install; and the sink that writes the pass's pieces.
#include "doorfiles/derived_build.h"

#include <array>
#include <string>
#include <utility>

#include "doorfiles/derived_set.h"
#include "doorfiles/rebuild_pending.h"
#include "files/error_location.h"
#include "files/replacement_file.h"
#include "files/set_lock.h"
#include "files/text_input_file.h"

namespace tovmu {
namespace {

// A failure before the set is installed: the temporary files go with the unwinding, so the
// operator is told that the old files stay.
PassResult KeepingOldFiles(PassResult failed) {
  if (failed.status.error != error_number::kFileNotFound) {
    failed.status.cause += "; the old files were kept";
  }
  return failed;
}

// The pass's pieces written to the three replacement files.
class ReplacementSink final : public RecordSink {
 public:
  // `data_owner`: the owner of the data file, who may keep the derived files made from it.
  FileStatus create(const DerivedFileNames& targets, uid_t data_owner) {
    for (auto [file, name] : {std::pair{&records_, &targets.records},
                              std::pair{&primary_index_, &targets.primary_index},
                              std::pair{&secondary_index_, &targets.secondary_index}}) {
      FileStatus created = file->create(*name, LinkRule::kReplaceLink, data_owner);
      if (!created.ok()) {
        return created;
      }
    }
    return FileStatus::Ok();
  }

  FileStatus take(const RecordPieces& pieces) override {
    for (auto [file, bytes] :
         {std::pair{&primary_index_, &pieces.primary_index}, std::pair{&records_, &pieces.records},
          std::pair{&secondary_index_, &pieces.secondary_index}}) {
      if (!bytes->empty()) {
        FileStatus written = file->write(*bytes);
        if (!written.ok()) {
          return written;
        }
      }
    }
    return FileStatus::Ok();
  }

  // All three on disk, in the order the set is installed in.
  std::array<ReplacementFile*, 3> files() {
    return {&records_, &primary_index_, &secondary_index_};
  }

 private:
  ReplacementFile records_, primary_index_, secondary_index_;
};

// Everything before the pass, in its order. One build of the set at a time, whichever
// configuration led here: the lock is held from before the data file is read, through the
// repair and the removal of stale temporary files (in create), to the last rename.
PassResult PrepareBuild(const DerivedSetNames& names, const BuildWatch& watch, SetLock& set_lock,
                        TextInputFile& data, ReplacementSink& sink) {
  // A data file that cannot be opened is refused before the lock is looked for: in a directory
  // that does not exist there can be no lock file either, and that is still "does not exist";
  // a file refused for its links or its owner's rights leaves no lock file behind it. The file
  // is opened again under the lock, so what is read is what the lock protects.
  {
    TextInputFile probe;
    PassResult unopened = OpenDataFile(probe, names.data_file);
    if (!unopened.done()) {
      return unopened;
    }
  }
  FileStatus locked = lock_derived_set(set_lock, names, watch.step);
  if (!locked.ok()) {
    return PassResult::Failed(std::move(locked), error_location::kInstallDerivedFiles);
  }
  PassResult opened = OpenDataFile(data, names.data_file);
  if (!opened.done()) {
    return opened;
  }
  // A set that an earlier run left half replaced is made whole first, so this build starts
  // from one set and its temporary files are not taken for stale ones.
  DerivedSetRepair repair = repair_locked_derived_set(set_lock, names.database_name);
  if (!repair.status.ok()) {
    return PassResult::Failed(std::move(repair.status), error_location::kInstallDerivedFiles);
  }
  FileStatus created = sink.create(names.targets, data.identity().owner);
  if (!created.ok()) {
    return KeepingOldFiles(
        PassResult::Failed(std::move(created), error_location::kCreateDerivedFiles));
  }
  return {};
}

// All three files on disk before the first rename, and the renames change them as one set
// (derived_set.h), so the door and the next run see either the old set or the new one.
PassResult InstallBuiltSet(const DerivedSetNames& names, const SetLock& set_lock,
                           ReplacementSink& sink, PassResult pass) {
  std::array<ReplacementFile*, 3> files = sink.files();
  for (ReplacementFile* file : files) {
    file->start_write_out();
  }
  for (ReplacementFile* file : files) {
    FileStatus finished = file->finish();
    if (!finished.ok()) {
      return KeepingOldFiles(
          PassResult::Failed(std::move(finished), error_location::kWriteDerivedFiles, pass.lines));
    }
  }
  for (ReplacementFile* file : files) {
    if (!file->note().empty()) {
      pass.notes.push_back(file->note());
    }
  }
  std::string left_over;
  FileStatus installed = install_derived_set(files, set_lock, &left_over);
  if (!installed.ok()) {
    return PassResult::Failed(std::move(installed), error_location::kInstallDerivedFiles,
                              pass.lines);
  }
  if (!left_over.empty()) {
    pass.notes.push_back(std::move(left_over));
    pass.left_over = true;
  }
  // The set now holds the data file as it is: a save's note that it was stale goes.
  clear_rebuild_pending(names);
  return pass;
}

}  // namespace

PassResult BuildDerivedSet(const DerivedSetNames& names, const CatalogueEntry& entry,
                           const BuildWatch& watch) {
  // Declared before the steps, so that a failure or a stop anywhere drops the temporary files
  // and then gives the lock back, and the old files stay.
  SetLock set_lock;
  TextInputFile data;
  ReplacementSink sink;
  PassResult prepared = PrepareBuild(names, watch, set_lock, data, sink);
  if (!prepared.done()) {
    return prepared;
  }
  DerivedRecords records(entry);
  PassResult pass = RunRecordPass(data, records, sink, watch.line_read);
  if (pass.outcome == PassOutcome::kFailed) {
    return KeepingOldFiles(std::move(pass));
  }
  if (!pass.done()) {
    return pass;
  }
  // A data file dated ahead of this machine's clock (one from a machine whose clock is set
  // wrong) would leave the set older than it, and stale however often it is rebuilt
  // (set_times.h): the set is dated no earlier than the data file it was built from.
  for (ReplacementFile* file : sink.files()) {
    file->modified_no_earlier_than(data.identity().modified);
  }
  data.close();
  return InstallBuiltSet(names, set_lock, sink, std::move(pass));
}

}  // namespace tovmu
