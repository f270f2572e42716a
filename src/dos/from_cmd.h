// The from command: header summaries of messages, optionally only of those whose author
// matches a pattern (found by the pick command).
#pragma once

#include "base/base.h"

namespace pelm {

// The pick command's handler, through which from searches authors. The one place from
// reaches the search subsystem.
command_handler from_pick_handler();

// from, f [+|-] [message list] [pattern words]: "+" or "-" alone moves the current message
// one forward or back first. Prints the summary line of each listed message (the current
// one without a list), or of those of them (of all messages without a list) whose author
// matches the words joined with blanks. "+" makes each shown message current in turn, "-"
// the first one. The list holds the messages shown. -1 after a bad list, or
// "from: pick is not available.\n" for a pattern while there is no pick; else 0.
int from_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
