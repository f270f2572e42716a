// Search and ordering: picking messages and sorting the folder.
//   search/matcher    the pick expression: the pattern compiled, a text tested
//   search/pick_date  pick's date and age words, a message's date tested against them
//   search/pick       the pick command: options, the search, the counts, the progress line
//   search/sort_keys  sort's key letters and the comparison of two messages
//   search/sort       the sort command and its interruptible merge sort
#pragma once

#include "platform/regex.h"

namespace pelm {

struct search_state_t {
    platform::ere_t pick_regexp;  // the last expression compiled; none at start-up
};
extern search_state_t search_state;

}  // namespace pelm

// The modules of this subsystem, for other subsystems that include only this header.
#include "search/matcher.h"
#include "search/pick.h"
#include "search/pick_date.h"
#include "search/sort.h"
#include "search/sort_keys.h"
