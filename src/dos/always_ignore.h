// Header handling of messages sent to outside programs: every header goes out unless the
// variable alwaysignore names the use ("printer", "pipe") among its words.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelm {

// NO_IGNORE, or 0 when the value of alwaysignore, split at tabs, blanks and commas, holds
// the word use (compared without regard to case).
std::uint32_t outside_header_flags(std::string_view use);

}  // namespace pelm
