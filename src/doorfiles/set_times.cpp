/*
 * Takes modification times from file status, reduces a derived set to one time for the staleness
 * test, and turns times into numbers or text for display.
 */
#include "doorfiles/set_times.h"

#include <sys/stat.h>

#include <cstdio>

#include "files/file_path.h"
#include "files/file_time.h"

namespace tovmu {
namespace {

std::optional<std::timespec> ModifiedAt(const std::string& name) {
  struct stat info {};
  // stat follows links, so a link counts by its target; a failed lookup or a directory gives
  // nothing.
  if (::stat(ResolveExistingPath(name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return info.st_mtim;
}

}  // namespace

SetTimes SetTimesOf(const DerivedSetNames& names) {
  SetTimes times;
  times.data_file = ModifiedAt(names.data_file);
  const DerivedFileNames& files = names.targets;
  for (const std::string* file : {&files.records, &files.primary_index, &files.secondary_index}) {
    std::optional<std::timespec> modified = ModifiedAt(*file);
    if (!modified) {
      // Drops the time an earlier file left, so a partial set has none.
      times.set.reset();
      return times;
    }
    // Times 30, 10, 20 leave 30, then 10, then still 10.
    if (!times.set || IsEarlier(*modified, *times.set)) {
      times.set = modified;
    }
  }
  return times;
}

bool IsStale(const SetTimes& times) {
  return times.data_file && times.set && IsEarlier(*times.set, *times.data_file);
}

double SecondsOf(const std::timespec& time) {
  // A double near 1.7e9 seconds steps by about 0.24 microseconds, so closer times can come out
  // equal.
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

std::string LocalTimeText(const std::timespec& time, bool nanoseconds) {
  std::tm local{};
  char text[48] = {};
  if (::localtime_r(&time.tv_sec, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) {
    return "an unknown time";
  }
  std::string shown = text;
  if (nanoseconds) {
    char fraction[16] = {};
    // Zero padding keeps the place value: 5000000 ns gives ".005000000".
    std::snprintf(fraction, sizeof fraction, ".%09ld", static_cast<long>(time.tv_nsec));
    shown += fraction;
  }
  return shown;
}

}  // namespace tovmu
