// The start-up check's look at the configuration file: opened for appending, which creates a
// missing file as text output's append does, and measured. Reading it belongs to the catalogue.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/file_error.h"

namespace tovmu {

// Opens the file the name means for appending (creating it empty in its directory, found as
// every other path, when it is missing), closes it again and stores its length in bytes. A pipe
// or other non-regular file is not waited on: the open does not block, and its length is 0.
// A path that cannot be opened at all gives a failure whose cause names the file.
FileStatus LengthOpeningForAppend(std::string_view name, std::int64_t& length);

}  // namespace tovmu
