// The start-up check's look at the configuration file: how long it is, found without opening
// anything for writing, so that the check creates no file, leaves a read-only configuration
// usable, and cannot be sent by a link to create or truncate a file of someone's choosing.
// Reading the file belongs to the catalogue.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/file_error.h"

namespace tovmu {

// The length in bytes of the configuration file the name means, opened for reading as every
// file of the operator's is (OpenTrustedForReading) and closed again. A file that does not
// exist, a dangling link included, has length 0 and is not created. Any other failure to open
// it (a link that is not followed, a pipe or other non-regular file, no permission) gives a
// failure whose cause names the file.
FileStatus ConfigurationFileLength(std::string_view name, std::int64_t& length);

}  // namespace tovmu
