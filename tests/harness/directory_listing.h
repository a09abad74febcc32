// The names in a directory, for tests that hold a directory to exactly the files an operation
// should leave: a temporary, marker or kept copy left behind shows here. The batch tests'
// listing without the configuration lock is FilesIn in batch_fixture.h.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace tovmu::testing {

// Every name in `directory`, hidden ones included, in sorted order. A directory that cannot be
// read throws (std::filesystem::filesystem_error), failing the test.
std::set<std::string> NamesIn(const std::filesystem::path& directory);

}  // namespace tovmu::testing
