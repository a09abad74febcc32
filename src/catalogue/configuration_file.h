// Reading the configuration file into the catalogue and writing it back. The file's layout is
// documented in configuration_file.cpp.
#pragma once

#include <string>

#include "catalogue/catalogue.h"
#include "shell/file_error.h"

namespace tovmu {

// Reads the file at `path`. Refuses, before anything is used, what the catalogue cannot hold
// or the program cannot use; the status's cause then names the file, the line and the fault.
FileStatus read_configuration(const std::string& path, Catalogue& catalogue);

// Replaces the file at `path` whole with the catalogue's content.
FileStatus write_configuration(const std::string& path, const Catalogue& catalogue);

}  // namespace tovmu
