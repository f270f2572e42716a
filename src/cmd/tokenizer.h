// The tokenizer's neighbour inside cmd/: the line expansion that mk_argv runs first in its
// expanding mode. mk_argv itself is declared in cmd/cmd.h.
#pragma once

#include <optional>
#include <string>

namespace pelm {

// Expands "~" words and "$" references of a command line up to its first unquoted ";"
// (the text after it is expanded when its turn comes). Returns the expanded line, or none
// after printing why it failed.
[[nodiscard]] std::optional<std::string> expand_line(const std::string& line);

}  // namespace pelm
