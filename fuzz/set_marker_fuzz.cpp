// Feeds the repair of a set a stopped installation and a marker of the fuzzer's making. The
// first byte chooses where the installation stopped (which rename, if any, failed, and after
// how many of its steps), the second which targets had an old file; the files on disk are then
// exactly what a run of InstallAsSet leaves at that point. Two more bits of the second byte
// disturb the run: an empty directory stands at the target whose rename fails (so it fails
// in the repair too), and another writer replaces the first kept copy after the stop. The rest
// is the marker, in which placeholders stand for what only the running input knows:
//   @T1 @t1 @K1   the first target's path, its temporary's, its kept copy's (1-3: .dat .idx .inx)
//   @O1 @N1       the identity of its old file (empty when it had none) and of its new file
//   @X1           the identity of an outside file (1-7, kOutside); @P the folder's prefix
//   @S @C         the state a true marker has at the stop, and the failed rename's cause
// Whatever the marker says: no outside file changes, no file gets bytes that none had; a repair
// that fails leaves its marker; one that succeeds leaves none, and a second repair finds
// nothing to do. When the marker tells the truth (the list and the state of the run that
// stopped), it succeeds unless the run was disturbed; the targets then hold all the old or all
// the new files, and no temporary or kept copy is left but the other writer's file, which stays
// as it was. Each input works in a fresh folder under /dev/shm (or the temporary directory),
// removed at its end: the current directory is never changed, so relative corpus paths work.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_path.h"
#include "files/replacement_file.h"
#include "files/replacement_set.h"
#include "files/set_lock.h"
#include "files/set_marker.h"
#include "padded_input.h"

namespace {

using tovmu::set_parts::Identity;
using tovmu::set_parts::SetFile;

constexpr std::array<std::string_view, 3> kEndings = {".dat", ".idx", ".inx"};
// Files beside the set that no repair may touch: the operator's own, a neighbour's names of
// nearly the program's patterns, and another set's.
constexpr std::array<const char*, 7> kOutside = {"tovrel.cfg",
                                                 "PROD.TXT",
                                                 ".PROD.dat.backup",
                                                 ".PROD.idx.before",
                                                 ".PROD.inx.tovmu-old",
                                                 ".PROD.dat.tovmu-old.ABCDEFGHIJK",
                                                 "OTHER.dat"};

std::string scratch;  // the running input's folder, with its "/"

void RemoveScratch() {
  if (scratch.empty()) {
    return;
  }
  if (DIR* dir = ::opendir(scratch.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") {
        std::string path = scratch + entry->d_name;
        if (::unlink(path.c_str()) != 0) {
          ::rmdir(path.c_str());  // the obstacle at a target
        }
      }
    }
    ::closedir(dir);
  }
  ::rmdir(scratch.c_str());
  scratch.clear();
}

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "set marker fuzz: %s (in %s)\n", what, scratch.c_str());
    RemoveScratch();
    std::abort();
  }
}

void Write(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Require(fd >= 0, "cannot write a scratch file");
  Require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
          "cannot write a scratch file");
  ::close(fd);
}

std::optional<std::string> Read(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  std::string bytes;
  char buffer[256];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

Identity IdentityOf(const std::string& path) {
  struct stat info {};
  Require(::lstat(path.c_str(), &info) == 0, "a scratch file is missing");
  return {info.st_dev, info.st_ino};
}

std::string IdentityText(const std::optional<Identity>& identity) {
  return identity ? std::to_string(identity->device) + ":" + std::to_string(identity->inode)
                  : std::string();
}

// Each name in the folder with its bytes.
std::vector<std::pair<std::string, std::string>> Contents() {
  std::vector<std::pair<std::string, std::string>> files;
  DIR* dir = ::opendir(scratch.c_str());
  Require(dir != nullptr, "the scratch folder went");
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") {
      files.emplace_back(name, Read(scratch + name).value_or("(unreadable)"));
    }
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end());
  return files;
}

// The last parts of a temporary and a kept name of each target, drawn by the program itself
// once, so that the names follow its patterns however they change.
struct DrawnNames {
  std::array<std::string, 3> temporary;
  std::array<std::string, 3> kept;
};

const DrawnNames& Drawn() {
  static const DrawnNames drawn = [] {
    DrawnNames names;
    for (std::size_t i = 0; i < kEndings.size(); ++i) {
      std::string target = scratch + "PROD" + std::string(kEndings[i]);
      tovmu::ReplacementFile file;
      Require(file.create(target, tovmu::LinkRule::kReplaceLink).ok(),
              "cannot draw a temporary name");
      names.temporary[i] = tovmu::LastPartOf(file.temporary());
      names.kept[i] = tovmu::LastPartOf(tovmu::set_parts::DrawKeptName(target));
    }
    return names;
  }();
  return drawn;
}

// One installation's files and the steps InstallAsSet takes on them, in its order.
struct Installation {
  std::vector<SetFile> files;
  std::vector<std::function<void()>> steps;
  std::string_view state = tovmu::set_parts::kInstalling;  // the true marker's, at the stop
  std::string cause;
};

void Unlink(const std::string& path) {
  ::unlink(path.c_str());
}

// The steps of a run whose rename of file `failing` fails (none when it is 3 or more): each
// old file kept aside, the renames, then the kept copies removed, or after the failure the
// marker set to restoring and the old files put back as PutBackOldFiles does.
void PlanSteps(Installation& run, std::size_t failing) {
  std::vector<SetFile>& files = run.files;
  for (const SetFile& file : files) {
    if (file.old_file) {
      run.steps.emplace_back([&file] {
        Require(::link(file.target.c_str(), file.kept.c_str()) == 0, "cannot keep aside");
      });
    }
  }
  for (std::size_t i = 0; i < files.size() && i < failing; ++i) {
    run.steps.emplace_back([&file = files[i]] {
      Require(::rename(file.temporary.c_str(), file.target.c_str()) == 0, "cannot rename");
    });
  }
  if (failing >= files.size()) {
    for (const SetFile& file : files) {
      if (file.old_file) {
        run.steps.emplace_back([&file] { Unlink(file.kept); });
      }
    }
    return;
  }
  run.cause = "cannot replace " + files[failing].target + ": injected";
  run.steps.emplace_back([&run] { run.state = tovmu::set_parts::kRestoring; });
  for (const SetFile& file : files) {
    run.steps.emplace_back([&file] {
      if (file.old_file) {
        if (tovmu::set_parts::Holds(file.target, file.old_file)) {
          Unlink(file.kept);
        } else {
          ::rename(file.kept.c_str(), file.target.c_str());
        }
      } else if (tovmu::set_parts::Holds(file.target, file.new_file)) {
        Unlink(file.target);
      }
      if (tovmu::set_parts::Holds(file.temporary, file.new_file)) {
        Unlink(file.temporary);
      }
    });
  }
}

std::string Substituted(std::string_view text, const Installation& run,
                        const std::array<Identity, kOutside.size()>& outside) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    char what = at + 1 < text.size() ? text[at + 1] : '\0';
    if (c != '@' || std::string_view("TtKONXPSC").find(what) == std::string_view::npos ||
        what == '\0') {
      out += c;
      continue;
    }
    ++at;
    if (what == 'P') {
      out += scratch;
      continue;
    }
    if (what == 'S') {
      out += run.state;
      continue;
    }
    if (what == 'C') {
      out += run.cause;
      continue;
    }
    std::size_t limit = what == 'X' ? outside.size() : run.files.size();
    std::size_t k = at + 1 < text.size() ? static_cast<std::size_t>(text[at + 1] - '1') : limit;
    if (k >= limit) {
      out += '@';
      out += what;
      continue;
    }
    ++at;
    const SetFile* file = what == 'X' ? nullptr : &run.files[k];
    switch (what) {
      case 'T':
        out += file->target;
        break;
      case 't':
        out += file->temporary;
        break;
      case 'K':
        out += file->kept;
        break;
      case 'O':
        out += IdentityText(file->old_file);
        break;
      case 'N':
        out += IdentityText(file->new_file);
        break;
      default:
        out += IdentityText(outside[k]);
        break;
    }
  }
  return out;
}

bool SameList(const std::vector<SetFile>& a, const std::vector<SetFile>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
           return x.target == y.target && x.old_file == y.old_file && x.temporary == y.temporary &&
                  x.new_file == y.new_file && x.kept == y.kept;
         });
}

tovmu::SetRepair Repair(const std::string& base) {
  tovmu::SetLock lock;
  Require(lock.take(base).ok(), "the lock cannot be taken");
  return tovmu::RepairReplacementSet(tovmu::SetNames{lock, kEndings});
}

// One input's stopped installation, as SetUp makes it from the first two bytes and the marker.
struct Scene {
  Installation run;
  std::array<Identity, kOutside.size()> outside{};
  std::size_t failing = 0;
  bool obstacle = false;      // a directory at the target whose rename fails
  std::string replaced_kept;  // the kept name another writer put a file at; empty: none
  std::string marker_path;
  std::string marker;
};

void SetUp(const std::uint8_t* data, std::size_t size, Scene& scene) {
  const DrawnNames& drawn = Drawn();
  for (std::size_t i = 0; i < kOutside.size(); ++i) {
    Write(scratch + kOutside[i], kOutside[i]);
    scene.outside[i] = IdentityOf(scratch + kOutside[i]);
  }
  Installation& run = scene.run;
  for (std::size_t i = 0; i < kEndings.size(); ++i) {
    SetFile file;
    file.target = scratch + "PROD" + std::string(kEndings[i]);
    file.temporary = scratch + drawn.temporary[i];
    Write(file.temporary, "new " + std::to_string(i));
    file.new_file = IdentityOf(file.temporary);
    if ((data[1] >> i & 1) != 0) {
      Write(file.target, "old " + std::to_string(i));
      file.old_file = IdentityOf(file.target);
      file.kept = scratch + drawn.kept[i];
    }
    run.files.push_back(std::move(file));
  }
  scene.failing = data[0] & 3;
  scene.obstacle = (data[1] & 8) != 0 && scene.failing < run.files.size();
  if (scene.obstacle) {
    SetFile& file = run.files[scene.failing];
    file.old_file.reset();
    file.kept.clear();
    ::unlink(file.target.c_str());
    Require(::mkdir(file.target.c_str(), 0755) == 0, "cannot make the obstacle");
  }
  PlanSteps(run, scene.failing);
  std::size_t stop = (data[0] >> 2) % (run.steps.size() + 1);
  for (std::size_t i = 0; i < stop; ++i) {
    run.steps[i]();
  }
  if ((data[1] & 16) != 0) {
    for (const SetFile& file : run.files) {
      if (file.old_file && scene.replaced_kept.empty()) {
        scene.replaced_kept = file.kept;
        ::unlink(scene.replaced_kept.c_str());
        Write(scene.replaced_kept, "another writer's");
      }
    }
  }
  scene.marker_path = tovmu::SetMarkerPathFor(scratch + "PROD");
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  scene.marker = Substituted(text, run, scene.outside);
  Write(scene.marker_path, scene.marker);
}

using Listing = std::vector<std::pair<std::string, std::string>>;

// Whatever the marker said.
void CheckAnyRepair(const Scene& scene, const tovmu::SetRepair& first, const Listing& before,
                    const Listing& after) {
  for (std::size_t i = 0; i < kOutside.size(); ++i) {
    Require(Read(scratch + kOutside[i]) == std::string(kOutside[i]) &&
                IdentityOf(scratch + kOutside[i]) == scene.outside[i],
            "a file outside the set was changed");
  }
  const std::string marker_name = tovmu::LastPartOf(scene.marker_path);
  const std::string lock_name = tovmu::LastPartOf(tovmu::SetLockPathFor(scratch + "PROD"));
  for (const auto& entry : after) {
    if (entry.first.starts_with(marker_name) || entry.first == lock_name) {
      continue;  // the marker a repair rewrites, and the lock it takes
    }
    Require(std::any_of(before.begin(), before.end(),
                        [&entry](auto& was) { return was.second == entry.second; }),
            "a file holds bytes that no file held before");
  }
  if (!scene.replaced_kept.empty()) {
    Require(Read(scene.replaced_kept) == std::string("another writer's"),
            "another writer's file at a kept name was changed");
  }
  const bool marker_left = ::access(scene.marker_path.c_str(), F_OK) == 0;
  if (!first.status.ok()) {
    Require(marker_left, "a failed repair removed its marker");
  } else {
    Require(!marker_left, "a repair that succeeded left its marker");
    tovmu::SetRepair second = Repair(scratch + "PROD");
    Require(second.status.ok() && second.outcome == tovmu::SetRepair::Outcome::kNothingToDo,
            "a second repair found something to do");
    Require(Contents() == after, "a second repair changed the files");
  }
}

// When the marker told the truth about the run that stopped.
void CheckTrueRepair(const Scene& scene, const tovmu::SetRepair& first, const Listing& after) {
  const Installation& run = scene.run;
  Require(first.status.ok() || !scene.replaced_kept.empty(), "a true marker could not be acted on");
  // All old (each target its old file, or none where it had none) or all new.
  bool all_old = true;
  bool all_new = true;
  std::set<std::string> expected(kOutside.begin(), kOutside.end());
  expected.insert(tovmu::LastPartOf(tovmu::SetLockPathFor(scratch + "PROD")));
  for (std::size_t i = 0; i < run.files.size(); ++i) {
    std::optional<std::string> now = Read(run.files[i].target);
    std::optional<std::string> old;
    if (run.files[i].old_file) {
      old = "old " + std::to_string(i);
    } else if (scene.obstacle && i == scene.failing) {
      old = "";  // the directory, which reads as nothing
    }
    all_old = all_old && now == old;
    all_new = all_new && now == "new " + std::to_string(i);
    if (now) {
      expected.insert(tovmu::LastPartOf(run.files[i].target));
    }
  }
  if (!first.status.ok()) {
    return;  // the other writer's file stopped it; CheckAnyRepair held it to its marker
  }
  Require(all_old || all_new, "the targets hold a mix of old and new files");
  if (!scene.replaced_kept.empty()) {
    expected.insert(tovmu::LastPartOf(scene.replaced_kept));
  }
  std::set<std::string> names;
  for (const auto& entry : after) {
    names.insert(entry.first);
  }
  Require(names == expected, "a temporary or kept copy was left behind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovmu::fuzzing::PadToHeader(data, size, 2);
  static const std::string root = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : P_tmpdir;
  std::string pattern = root + "/tovmu-marker-fuzz-XXXXXX";
  Require(::mkdtemp(pattern.data()) != nullptr, "no scratch folder");
  scratch = pattern + "/";
  Scene scene;
  SetUp(data, size, scene);
  const Listing before = Contents();
  const tovmu::SetRepair first = Repair(scratch + "PROD");
  const Listing after = Contents();
  CheckAnyRepair(scene, first, before, after);
  tovmu::set_parts::ParsedMarker parsed = tovmu::set_parts::Parse(scene.marker);
  if (parsed.form == tovmu::set_parts::MarkerForm::kWhole && parsed.state == scene.run.state &&
      SameList(parsed.files, scene.run.files)) {
    CheckTrueRepair(scene, first, after);
  }
  RemoveScratch();
  return 0;
}
