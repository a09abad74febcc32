// The outcome of --check or --reindex as one JSON document on standard output, made with
// nlohmann-json (never pasted together as text). Its form is the schema in
// docs/tovmu-report.schema.json, whose number is kJsonSchema:
//
//   { "schema": 1, "mode": "check" | "reindex", "configuration": PATH,
//     "status": "ok" | "warning" | "critical" | "unknown",
//     "started": SECONDS, "ended": SECONDS,        (since the epoch, with the fraction)
//     "stop": null | { "reason": "unusable" | "timed-out" | "signalled" | "locked",
//                      "cause": TEXT },
//     "databases": [ { "name": NAME, "status": WORD, "severity": "ok" | "warning" | "critical",
//                      "findings": [WORD, ...], "lines": N,
//                      "set_time": SECONDS | null, "data_file_time": SECONDS | null,
//                      "detail": TEXT }, ... ] }
//
// The words are check_outcome.h's. Texts keep their bytes: a control code is escaped as JSON
// escapes it, every character past ASCII as \uXXXX (so the document is ASCII and safe on any
// terminal), and a byte that is not part of valid UTF-8 (a name in code page 437) becomes
// U+FFFD, the replacement character, which is what nlohmann-json's replacing error handler does.
#pragma once

#include <string>

#include "app/check_outcome.h"

namespace tovmu {

constexpr int kJsonSchema = 1;

// The document, ended by a line feed.
std::string JsonReport(const RunOutcome& outcome);

}  // namespace tovmu
