// The sort command: the message table of the current folder reordered in place by sort's
// keys. Message numbers change; the current message stays the same message; the folder is
// marked for writing back. The working copy is only read (for the author and subject keys).
#pragma once

#include <functional>
#include <vector>

#include "base/base.h"

namespace pelm {

// Puts order into the order cmp (-1, 0, 1) gives, a merge sort. interrupted() is asked
// before every comparison; once it says yes the sort stops and order holds what the last
// finished pass left, still every element once. True when the sort finished.
bool sort_order(std::vector<int>& order, const std::function<int(int, int)>& cmp,
                const std::function<bool()>& interrupted);

// sort [-][r][S|d|a|s|R|l|i]...: sorts the whole table, or with a piped list the first run
// of consecutive messages in it; sets DO_UPDATE when it sorted. A word with another
// character shows sort's help instead. -1 after "Not enough messages to sort.\n";
// otherwise 0 outside a pipeline and negative inside one (sort passes no list on).
int sort_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
