// File-name completion of the last word of the line being typed, and the listing of the
// names it could become.
#pragma once

#include <string>

namespace pelm {

// Completes (listing false) or lists (listing true) the last word of line. Erases with
// erase_last and adds text as literal pending input, so the editor echoes and stores it
// as typed. 1, or -1 after an error (the bell rung).
int complete_word(std::string& line, bool listing, int* wrap_column);
// Rings the bell (on standard error) and returns result; silent for a result of 0 or
// more when variable quiet lists the word "completion".
int complete_bell(int result);

}  // namespace pelm
