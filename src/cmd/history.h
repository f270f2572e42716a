// The history pass: prepares every command line for the tokenizer. White space collapses,
// blanks go around unquoted ";" and "|", and a message list written straight after a
// command name is split off it (p3 is p 3). "!" references pass through unchanged until
// the history list exists.
#pragma once

#include <optional>
#include <string>

namespace pelm {

// The rewritten line, or none after "argument list too long.\n". *expanded is set when a
// history reference was substituted.
std::optional<std::string> hist_expand(const std::string& line, bool* expanded);

}  // namespace pelm
