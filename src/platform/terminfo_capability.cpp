/*
 * Looks up a terminfo string by name and folds both failure answers of tigetstr(), null and -1,
 * into nullptr.
 */
#include "platform/terminfo_capability.h"

#include <curses.h>

namespace tovmu {

const char* StringCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const bool is_string = value != nullptr && value != reinterpret_cast<const char*>(-1);
  return is_string ? value : nullptr;
}

}  // namespace tovmu
