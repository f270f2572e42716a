// A yes-or-no question asked at the console, for the commands that must not go on
// without the user's yes.
#pragma once

namespace pelm {

// Prints question and " [n] " (marking a command's own question with CNTD_CMD) and reads
// the answer with the line editor. True only for an answer beginning with y or Y; the
// end of input or an interrupt answers no.
bool ask_yes_no(const char* question);

}  // namespace pelm
