// The debug command: sets or toggles the debug level that switches on trace lines.
#pragma once

#include <string_view>

#include "base/base.h"

namespace pelm {

// The level a word gives: its leading decimal number (blanks and a sign first; no digits
// give 0), kept in 8 bits as a signed value.
int debug_level_of(std::string_view word);

// debug [number]: the level becomes the number, or without a word toggles between 0 and 1;
// prints "debugging value: %d\n". Always 0.
int debug_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
