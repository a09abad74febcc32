// The derived files' set on disk: the set's base is the files' base name, its endings the three
// of the derived files, and a repair is told to the operator with the database's name.
#include "doorfiles/derived_set.h"

#include <algorithm>
#include <array>
#include <utility>

#include "doorfiles/derived_files.h"
#include "files/file_path.h"
#include "files/replacement_set.h"

namespace tovmu {
namespace {

// Ties the derived files to the general replacement-set services and words what those services
// found for the operator. Each repair ends in repair_locked_derived_set, which needs a lock
// already held: RepairBase takes one for a single set or for the walk over many, while a caller
// with its own lock calls it directly. The lock supplies the base name and kEndings the rest, so
// repair and install work on the same three names. The two notes at the end only look at the
// marker and change nothing.
constexpr std::array<std::string_view, 3> kEndings = {".dat", ".idx", ".inx"};

std::string Subject(std::string_view shown_name) {
  return "The index files of " +
         (shown_name.empty() ? std::string("(no name)") : std::string(shown_name));
}

std::string Report(const SetRepair& repair, std::string_view shown_name) {
  std::string subject = Subject(shown_name);
  // The leading space lets the cause follow a word directly: "disk full" becomes " (disk full)",
  // and no cause adds nothing.
  std::string cause = repair.cause.empty() ? std::string() : " (" + repair.cause + ")";
  switch (repair.outcome) {
    case SetRepair::Outcome::kNothingToDo:
      return {};
    case SetRepair::Outcome::kCompleted:
      if (!repair.half_replaced) {
        return subject +
               " were about to be replaced by a run that stopped before its first rename; the "
               "new ones, complete, are now in place.";
      }
      return subject +
             " were left half replaced by a run that stopped; the new ones are now in place.";
    case SetRepair::Outcome::kLeftOversRemoved:
      // A cause means the removal of the old copies failed; without one, the run stopped before
      // clearing its marker.
      if (!repair.cause.empty()) {
        return subject + " had been replaced, but the copies of the old ones kept beside them " +
               "could not be removed then (" + repair.cause + "); they were removed now.";
      }
      return subject +
             " had been replaced by a run that stopped before it cleared its marker away; the "
             "new ones are in place, and what was left beside them was removed.";
    case SetRepair::Outcome::kRestored:
      return subject + " could not be replaced" + cause + "; the old ones were put back.";
    case SetRepair::Outcome::kTornMarker:
      return subject +
             " were not replaced: a run was stopped while it wrote its marker, before it "
             "touched any of them; the old ones are in place.";
    case SetRepair::Outcome::kCompletedInsteadOfPutBack:
      return subject +
             (repair.cause.empty() ? std::string(" were left half replaced by a run that stopped")
                                   : " could not be replaced" + cause) +
             ", and the old ones could not be put back safely: " + repair.file +
             " is no longer the copy that was kept; the new ones, complete, are now in place "
             "instead.";
  }
  // An outcome that no case names gives an empty report, which counts as nothing repaired.
  return {};
}

// The slash is kept: "/data/PROD" gives "/data/", and a bare "PROD" gives an empty prefix, the
// current directory.
std::string PrefixOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A set without a marker is whole, and is not waited for: another copy that holds its lock is
// building it and leaves no marker behind when it is done.
DerivedSetRepair RepairBase(const std::string& base, std::string_view shown_name,
                            const std::function<void()>& step) {
  DerivedSetRepair result;
  // This look comes before the lock, so the marker may be gone once the lock is held; what is done
  // is decided again under the lock.
  if (!HasSetMarker(base)) {
    return result;
  }
  SetLock lock;
  result.status = lock.take(base, step);
  if (!result.status.ok()) {
    return result;
  }
  return repair_locked_derived_set(lock, shown_name);
}

}  // namespace

FileStatus lock_derived_set(SetLock& lock, const DerivedSetNames& names,
                            const std::function<void()>& step) {
  return lock.take(names.base, step);
}

DerivedSetRepair repair_locked_derived_set(const SetLock& lock, std::string_view shown_name) {
  SetRepair repair = RepairReplacementSet(SetNames{lock, kEndings});
  DerivedSetRepair result;
  result.status = repair.status;
  result.report = Report(repair, shown_name);
  // The empty text for kNothingToDo is what makes this false, so a new outcome that changes files
  // needs a sentence in Report.
  result.repaired = !result.report.empty();
  return result;
}

DerivedSetRepair repair_derived_set(std::string_view database_name,
                                    const std::function<void()>& step) {
  return RepairBase(DerivedBaseName(database_name), database_name, step);
}

std::vector<DerivedSetRepair> repair_all_derived_sets(const Catalogue& catalogue,
                                                      const std::function<void()>& step) {
  // The temporary vector lives until the call returns, so the span over it stays valid throughout.
  return repair_all_derived_sets(DerivedSetNamesOf(catalogue), step);
}

std::vector<DerivedSetRepair> repair_all_derived_sets(std::span<const DerivedSetNames> sets,
                                                      const std::function<void()>& step) {
  std::vector<DerivedSetRepair> done;
  auto keep = [&done](DerivedSetRepair repair) {
    // A set whose lock could not be taken has an empty report, so its status alone must be enough
    // to keep it.
    if (!repair.status.ok() || repair.repaired) {
      done.push_back(std::move(repair));
    }
  };
  std::vector<std::string> bases;
  // Starting with the empty prefix has the current directory searched even when the catalogue is
  // empty.
  std::vector<std::string> prefixes = {std::string()};
  for (const DerivedSetNames& names : sets) {
    keep(RepairBase(names.base, names.database_name, step));
    // PrefixOf splits at "/" only, so the base is made native and resolved first.
    std::string prefix = PrefixOf(ResolvePathToCreate(NativeName(names.base)));
    bases.push_back(names.base);
    // Databases sharing a directory add it once; otherwise a failing uncatalogued set there would
    // be tried and reported repeatedly.
    if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end()) {
      prefixes.push_back(prefix);
    }
  }
  for (const std::string& prefix : prefixes) {
    for (const std::string& base : SetMarkersIn(prefix)) {
      // The marker a catalogued database's repair looked at already; a marker of another
      // spelling of the same name is a set of its own and is repaired as one.
      bool catalogued = std::any_of(bases.begin(), bases.end(), [&](const std::string& known) {
        // A catalogued set whose repair failed may still have its marker; this match keeps it from
        // being tried and reported twice.
        return SetMarkerPathFor(known) == SetMarkerPathFor(base);
      });
      if (!catalogued) {
        // The remark travels as part of the shown name, giving "The index files of NEW (no
        // database in the catalogue uses them) were left half replaced...".
        keep(RepairBase(base, base + " (no database in the catalogue uses them)", step));
      }
    }
  }
  return done;
}

FileStatus install_derived_set(std::span<ReplacementFile* const> files, const SetLock& lock,
                               std::string* left_over) {
  // The names come from the lock, so it must be held for the base these files belong to.
  return InstallAsSet(files, SetNames{lock, kEndings}, left_over);
}

std::string interrupted_set_note(const DerivedSetNames& names, std::string_view config_path) {
  // No lock is taken, so the note describes the marker only as it stood at this moment.
  if (LookAtSetMarker(names.base) != SetMarkerFinding::kInterrupted) {
    return {};
  }
  const DerivedFileNames& files = names.targets;
  return "interrupted: a run was stopped while it replaced " + files.records + ", " +
         files.primary_index + " and " + files.secondary_index + "; \"tovmu --reindex " +
         std::string(config_path) + "\" or the next start of tovmu " + std::string(config_path) +
         " repairs them";
}

std::string kept_copies_note(const DerivedSetNames& names, std::string_view config_path) {
  if (LookAtSetMarker(names.base) != SetMarkerFinding::kKeptCopiesLeft) {
    return {};
  }
  return "kept copies: copies of the old files stay beside " + names.targets.records + ", " +
         names.targets.primary_index + " and " + names.targets.secondary_index + " (" +
         SetMarkerPathFor(names.base) + " names them); \"tovmu --reindex " +
         std::string(config_path) + "\" removes them";
}

}  // namespace tovmu
