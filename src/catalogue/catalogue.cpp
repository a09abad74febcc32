/*
 * Finds a field's column by adding widths: 20, 50 and 9 put field 3 at 71.
 */
#include "catalogue/catalogue.h"

#include "files/ascii_case.h"

namespace tovmu {

int CatalogueEntry::start_of(int field) const {
  int start = 1;
  for (int k = 1; k < field; ++k) {
    start += width_of(k);
  }
  return start;
}

std::string upper_case_key(std::string_view text) {
  return AsciiUppered(text);
}

}  // namespace tovmu
