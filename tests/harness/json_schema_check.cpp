/*
 * Walks a document and its schema side by side, collecting problems instead of stopping at the
 * first. SchemaProblems starts a Checker at the root with an empty path; check tests one value and
 * calls itself for array items, while object tests the members and hands each described one back
 * to check. A "$ref" is looked up in the root schema at whatever depth it stands.
 */
#include "harness/json_schema_check.h"

#include <fstream>
#include <set>
#include <sstream>

namespace tovmu::testing {
namespace {

using nlohmann::json;

// A whole number also counts as "number", but 1.0 is parsed as a float and is no "integer". An
// unknown type name matches nothing, so it surfaces as a type problem.
bool HasType(const json& value, const std::string& type) {
  if (type == "object")
    return value.is_object();
  if (type == "array")
    return value.is_array();
  if (type == "string")
    return value.is_string();
  if (type == "integer")
    return value.is_number_integer();
  if (type == "number")
    return value.is_number();
  if (type == "boolean")
    return value.is_boolean();
  if (type == "null")
    return value.is_null();
  return false;
}

class Checker {
 public:
  explicit Checker(const json& root) : root_(root) {}

  void check(const json& value, const json& schema, const std::string& at) {
    static const std::set<std::string> kUnderstood = {
        "$schema", "$id",      "title",   "description", "$defs",
        "$ref",    "type",     "enum",    "required",    "properties",
        "items",   "minItems", "minimum", "maximum",     "additionalProperties"};
    for (const auto& [key, rule] : schema.items()) {
      if (!kUnderstood.contains(key)) {
        problem(at, "the schema's \"" + key + "\" is not understood by the checker");
      }
    }
    if (schema.contains("$ref")) {
      std::string ref = schema["$ref"];
      const std::string prefix = "#/$defs/";
      if (ref.rfind(prefix, 0) != 0 || !root_["$defs"].contains(ref.substr(prefix.size()))) {
        problem(at, "unknown $ref " + ref);
        return;
      }
      // Rules beside the "$ref" still apply after the referenced ones, so one value can be
      // reported by both.
      check(value, root_["$defs"][ref.substr(prefix.size())], at);
    }
    if (schema.contains("type")) {
      // A single name becomes an array of one, so "string" and ["string", "null"] take the same
      // loop.
      json types = schema["type"].is_array() ? schema["type"] : json::array({schema["type"]});
      bool any = false;
      for (const json& type : types) {
        any = any || HasType(value, type.get<std::string>());
      }
      if (!any) {
        problem(at, value.dump() + " is not of type " + schema["type"].dump());
        // The remaining rules would only add noise about a value of the wrong type.
        return;
      }
    }
    if (schema.contains("enum") &&
        std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end()) {
      problem(at, value.dump() + " is not one of " + schema["enum"].dump());
    }
    if (value.is_number()) {
      if (schema.contains("minimum") && value.get<double>() < schema["minimum"].get<double>()) {
        problem(at, value.dump() + " is below the minimum");
      }
      if (schema.contains("maximum") && value.get<double>() > schema["maximum"].get<double>()) {
        problem(at, value.dump() + " is above the maximum");
      }
    }
    if (value.is_object()) {
      object(value, schema, at);
    }
    if (value.is_array()) {
      if (schema.contains("minItems") && value.size() < schema["minItems"].get<std::size_t>()) {
        problem(at, "fewer items than " + schema["minItems"].dump());
      }
      if (schema.contains("items")) {
        for (std::size_t i = 0; i < value.size(); ++i) {
          // At "/databases" item 0 becomes "/databases/0", to which object then appends a member's
          // name.
          check(value[i], schema["items"], at + "/" + std::to_string(i));
        }
      }
    }
  }

  std::vector<std::string> problems() && { return std::move(problems_); }

 private:
  void object(const json& value, const json& schema, const std::string& at) {
    if (schema.contains("required")) {
      for (const json& name : schema["required"]) {
        if (!value.contains(name.get<std::string>())) {
          problem(at, "lacks " + name.dump());
        }
      }
    }
    // Without "properties" this is empty, so every member counts as additional.
    const json properties = schema.value("properties", json::object());
    for (const auto& [name, member] : value.items()) {
      if (properties.contains(name)) {
        check(member, properties[name], at + "/" + name);
      } else if (schema.contains("additionalProperties") && !schema["additionalProperties"]) {
        problem(at, "has " + name + ", which the schema does not allow");
      }
    }
  }

  void problem(const std::string& at, const std::string& what) {
    // The root's path is empty, which would leave the message starting with a bare colon.
    problems_.push_back((at.empty() ? "/" : at) + ": " + what);
  }

  // Held by reference: the schema must outlive the Checker, as it does in SchemaProblems.
  const json& root_;
  std::vector<std::string> problems_;
};

}  // namespace

// A file that cannot be opened leaves the text empty, and parse then throws instead of returning a
// schema.
nlohmann::json ReportSchema() {
  std::ifstream file(std::string(TOVMU_SOURCE_DIR) + "/docs/tovmu-report.schema.json");
  std::stringstream bytes;
  bytes << file.rdbuf();
  return json::parse(bytes.str());
}

std::vector<std::string> SchemaProblems(const nlohmann::json& document,
                                        const nlohmann::json& schema) {
  Checker checker(schema);
  checker.check(document, schema, "");
  return std::move(checker).problems();
}

}  // namespace tovmu::testing
