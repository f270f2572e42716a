// Internal to cmd/: the handlers of echo, eval and "?" for the command tables. The quit
// handler is in cmd/cmd.h because the command loop calls it at the end of input.
#pragma once

#include "cmd/cmd.h"

namespace pelm {

// echo [-n] [-h | -p] text: prints the words joined with blanks. 0, or -1 for -h with -p
// or -h without messages.
int echo_cmd(int argc, argv_t& argv, msg_list_t* list);
// eval [-h | -p] words: runs the words as a command line, with the list given. The line's
// result; -1 when it gave no words.
int eval_cmd(int argc, argv_t& argv, msg_list_t* list);
// ? [command]: the names of the real commands, or a command's own usage. 0, or -1 inside a
// pipeline.
int question_mark(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
