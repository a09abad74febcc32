// When a database's data file last changed and when its derived set was built, and whether the
// set is stale: its data file changed after the set's build and no build has followed, whatever
// the data file holds now. The build leaves the three files with the times of their last
// writes, all after the data file was read; the set's time is the oldest of the three, so a
// data file saved after any of them was written counts. Times are compared to the nanosecond
// the file system keeps. Whether the files hold what the data file gives is the check's own
// comparison (app/batch_check.h).
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "doorfiles/derived_set_names.h"

namespace tovmu {

struct SetTimes {
  std::optional<std::timespec> data_file;  // its modification time; nothing: no data file
  // The oldest modification time of the three derived files; nothing when one is missing.
  std::optional<std::timespec> set;
};

// The times of the files the names mean, found as every other reader finds them (a unique
// case-insensitive match). Only the files' status is read, never their bytes.
SetTimes SetTimesOf(const DerivedSetNames& names);

// Whether the data file is newer than the set: strictly later, to the nanosecond. A set that is
// missing a file, or a missing data file, is not stale (it is missing).
bool IsStale(const SetTimes& times);

// Seconds since the epoch, with the fraction, for the reports.
double SecondsOf(const std::timespec& time);

// "YYYY-MM-DD HH:MM:SS" in local time, to the second or, with `nanoseconds`, with nine more
// digits after a point (two times within one second tell apart only so).
std::string LocalTimeText(const std::timespec& time, bool nanoseconds = false);

}  // namespace tovmu
