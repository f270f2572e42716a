// Terminal input: reading keys and lines at the console.
//   term/line_input  edit_line: one line from the console or redirected input
#pragma once

#include <cstddef>
#include <string>

namespace pelm {

// Reads one line of at most max characters (the line end not stored) into line. Echoes
// what is typed when standard input is a terminal. Returns the length, or -1 at end of
// input with nothing read. A poll point.
int edit_line(std::string& line, std::size_t max);

}  // namespace pelm
