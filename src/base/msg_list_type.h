// The message list: one bit per message of the table, the input and output of every
// command. Kept apart from cmd/cmd.h so that core's state can hold one without the rest.
#pragma once

#include <bitset>

#include "base/limits.h"

namespace pelm {

using msg_list_t = std::bitset<MAXMSGS>;

}  // namespace pelm
