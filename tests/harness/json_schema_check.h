// The JSON documents of the batch modes held to their shipped schema
// (docs/tovmu-report.schema.json): a checker of the part of JSON Schema that the schema uses
// (type, enum, required, properties, additionalProperties false, items, minItems, minimum,
// maximum, and "$ref" to its own "$defs"), so a test fails on any member the schema does not
// allow, lacks or types otherwise. Anything else in a schema is refused as not understood, so
// the checker never passes a document by skipping a rule.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tovmu::testing {

// The shipped schema, read from the source tree.
nlohmann::json ReportSchema();

// Every way `document` breaks `schema`, each with its place ("/databases/0/lines: ...");
// empty when it keeps it.
std::vector<std::string> SchemaProblems(const nlohmann::json& document,
                                        const nlohmann::json& schema);

}  // namespace tovmu::testing
