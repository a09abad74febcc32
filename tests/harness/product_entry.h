// Catalogue entries built in a test: any layout of fields and index fields, and the one the
// tests build most, a database of three fields 4, 3 and 2 characters wide indexed on the first
// and the second, as the configuration fixture's default database (configuration_fixture.h)
// and the batch fixture's PROD describe it.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"

namespace tovmu::testing {

// Fields of `widths` (one to five), keyed on the two fields named (1-based).
inline CatalogueEntry EntryWith(const std::vector<int>& widths, int index_field_1,
                                int index_field_2, std::string name = "PROD") {
  CatalogueEntry entry;
  entry.database_name = std::move(name);
  entry.field_count = static_cast<int>(widths.size());
  std::copy(widths.begin(), widths.end(), entry.field_width.begin());
  entry.index_field_1 = index_field_1;
  entry.index_field_2 = index_field_2;
  return entry;
}

inline CatalogueEntry ProductEntry(std::string name = "PROD") {
  return EntryWith({4, 3, 2}, 1, 2, std::move(name));
}

}  // namespace tovmu::testing
