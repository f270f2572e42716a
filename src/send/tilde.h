// The tilde escapes: lines of a letter that begin with the escape character are
// instructions (headers, inclusion, editor, pager, pipe, files, variables, commands, the
// last line, emptying or abandoning the letter). The escape table lives here.
#pragma once

#include <string>

namespace pelm {

// Carries out the escape on line (its first character is the escape character). 1 to go
// on reading, -1 when the letter was abandoned or its file lost.
int tilde_escape(const std::string& line);

}  // namespace pelm
