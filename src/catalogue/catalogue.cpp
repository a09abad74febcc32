#include "catalogue/catalogue.h"

namespace tovmu {

int CatalogueEntry::start_of(int field) const {
  int start = 1;
  for (int k = 1; k < field; ++k) {
    start += width_of(k);
  }
  return start;
}

std::string upper_case_key(std::string_view text) {
  std::string key(text);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    }
  }
  return key;
}

}  // namespace tovmu
