// The commands that hand the console to outside programs: sh (a command line for the
// command interpreter, or the user's shell) and stty (the terminal program).
#pragma once

#include <cstddef>
#include <string>

#include "base/base.h"

namespace pelm {

// The words of argv from index from on, joined with single blanks ("" when none).
std::string join_args(const argv_t& argv, std::size_t from);

// sh [command line]: runs the words joined with blanks, or without words the value of
// shell ($SHELL, else /bin/sh, when unset), with the command interpreter and waits for it.
// Always 0: the program's own status is not examined. An interpreter that cannot be
// started prints "WARNING: system(%s) failed\n" on standard error.
int sh_cmd(int argc, argv_t& argv, msg_list_t* list);

// stty [arguments]: runs the program stty with all the words (the name included) while
// ECHO_FLAG is set, then gives ECHO_FLAG back its state. Always 0.
int stty_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
