// The one rule for the names of the files the program keeps beside a file of its own or of the
// operator's: "." + a name + an ending, in the same directory, hidden from a plain listing. They
// are the replacement's temporary file (".NAME.tovmu-new.XXXXXX", replacement_file.h), the kept
// copy of an old file of a set (".NAME.tovmu-old.XXXXXXXXXX") and the set's marker
// (".BASE.tovmu-set", replacement_set.h), the set lock (".base.tovmu-lock", set_lock.h), the
// configuration lock (".CONFIG.lock", configuration_lock.h), the rebuild note
// (".BASE.tovmu-rebuild", doorfiles/rebuild_pending.h) and an edit's recovery copy
// (".NAME.tovmu-recover", doorfiles/recovery_copy.h). Each ending that a run's drawn letters
// follow carries the program's own word ("tovmu-"), so that no name a person or another
// program picks is ever taken for one. Each ending stays with the file that owns the concept;
// which directory and which name a file takes (the target as found, the base as given) is the
// caller's choice, written beside its call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovmu {

// The path of "." + `name` + `ending` in the directory that holds `beside` (a path; a bare name
// is in the current directory).
std::string HiddenPathBeside(const std::string& beside, std::string_view name,
                             std::string_view ending);

// Whether `candidate` (the last part of a path) is "." + `name` + `infix` + exactly `letters`
// ASCII letters or digits: the pattern of the names above that end in drawn letters.
bool IsHiddenNameOf(std::string_view candidate, std::string_view name, std::string_view infix,
                    std::size_t letters);

}  // namespace tovmu
