// The Alt keys the editor has a use for. A terminal sends Alt with a letter as Esc and the
// letter in one burst, which is also what Esc typed just before the letter looks like when the
// program was busy; only the Alt keys named here are taken as Alt in the editor, any other
// such burst is Esc (the end of the edit) and the letter. Each Alt key the key dispatch
// (key_dispatch.cpp) runs a command for is listed here, one line each.
#pragma once

#include <cstdint>

#include "platform/key.h"

namespace tovmu {

inline constexpr std::uint8_t kEditorAltKeys[] = {
    scan::kAltH,  // help window
    scan::kAltR,  // replace a text
};

}  // namespace tovmu
