// The catalogue entry the tests build most: a database of three fields 4, 3 and 2 characters
// wide, indexed on the first and the second, as the configuration fixture's default database
// (configuration_fixture.h) and the batch fixture's PROD describe it.
#pragma once

#include <string>
#include <utility>

#include "catalogue/catalogue.h"

namespace tovmu::testing {

inline CatalogueEntry ProductEntry(std::string name = "PROD") {
  CatalogueEntry entry;
  entry.database_name = std::move(name);
  entry.field_count = 3;
  entry.field_width = {4, 3, 2, 0, 0};
  entry.index_field_1 = 1;
  entry.index_field_2 = 2;
  return entry;
}

}  // namespace tovmu::testing
