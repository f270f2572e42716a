// The await command: waiting at the prompt until new mail arrives.
#pragma once

#include "base/base.h"

namespace pelm {

// await [-T seconds]: checks for new mail every 30 seconds (or every -T seconds) until some
// is seen, rings the bell unless quiet holds the word await, and leaves the messages that
// arrived in *list. 0, -1 for a bad -T value, or the help's result for "-?". Ctrl-C and
// termination end the wait like any other command.
int await_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
