// Message lists over the open folder: the parser of text/msg_list.h given the table's size,
// the current message and the command language for backquotes; and the step to the next
// message.
#pragma once

#include <span>
#include <string>

#include "base/base.h"
#include "text/msg_list.h"

namespace pelm {

// The folder's view: msg_cnt and current_msg of the table, IS_PIPE of glob_flags, and
// backquotes run through command_seam.run_line with DO_PIPE and IGN_SIGS set.
list_env_t folder_list_env();

// get_msg_list of text/msg_list.h with folder_list_env().
[[nodiscard]] int get_msg_list(std::span<const std::string> words, msg_list_t* list);

// Moves current_msg to the next message that is neither DELETE nor SAVED (wrapping when
// variable wrap is set) and returns it; with none, current_msg becomes 0 and 0 is returned;
// at the end of the table without wrap it stays and is returned.
int next_msg();

}  // namespace pelm
