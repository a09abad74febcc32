// The check's outcome as a monitoring plugin reports it (Nagios, Icinga and the others that
// run plugins): one line, "TOVMU STATUS - text | performance data", and the status as the exit
// status (0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN). The findings are check_outcome.h's.
//
// The text names the databases that are not OK with their findings' words. The performance
// data follows the plugin guidelines: space-separated 'label'=value;warn;crit;min;max, here
// `databases=N;;;0;10` and one `'NAME lines'=N;;;0;32767` per database checked. Every label of
// a database is quoted in single quotes, a quote inside doubled; an "=" in a name, which no
// label may hold, becomes "_". A "|" in a name, which would start the performance data, becomes
// "/" in the text and the labels, and a control code takes its visible form
// (platform/visible_text.h), so the line stays one line whatever the names hold.
#pragma once

#include <string>

#include "app/check_outcome.h"

namespace tovmu {

// The line, ended by a line feed.
std::string NagiosLine(const RunOutcome& outcome);

// The plugin's line for a run that never got to its databases (a command line that cannot be
// used, a report that cannot be written): UNKNOWN and the cause.
std::string NagiosUnknownLine(const std::string& cause);

// The exit status of the plugin's form: the outcome's severity as a number.
int NagiosStatus(const RunOutcome& outcome);

}  // namespace tovmu
