// The headers command and its short forms (h, H, z, z+, z-) and the flag selections
// (:a :d :n :o :p :r :s :u). Owns the memory of the last screen listed, which survives
// folder changes; entries beyond the folder's end simply match no message.
#pragma once

#include <vector>

#include "base/base.h"

namespace pelm {

struct headers_state_t {
    int hdr_start = 0;             // index of the first message of the last listing
    std::vector<int> last_screen;  // indices listed, one per line; msg_cnt + 1 past the end
    int last_screen_size = 1;      // the value of screen at the last listing
};
extern headers_state_t headers_state;

// headers [+ | - | number | :letters | -H:letter]: one screen of summaries, forwards,
// backwards or around a message; z, z+ and z- page with deleted messages shown; H shows
// them too. A ':' name or argument selects messages by state instead ("choose from
// n,u,o,d,r,s,p or a" and -1 for another letter). The listed messages are left in *list;
// nothing is shown while DO_PIPE is set. An interrupt stops the listing after a line.
// 0, or -1 for a bad message number or selection letter.
int headers_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
