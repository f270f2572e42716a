// The flags command: sets, adds or removes message state bits, or lists message records.
#pragma once

#include "base/base.h"

namespace pelm {

// flags [+|-][letters] [message list]: without '+' or '-' the listed messages get exactly
// the bits named; with them the bits are added or removed. Without letters each listed
// message's record is printed. Sets DO_UPDATE when bits change in a writable folder.
// 0, or -1 after "Unknown flag: %c.  Use flags -? for help" or a bad list.
int flags_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
