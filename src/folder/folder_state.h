// The folder store's state: the working copy of the current folder and the message table.
#pragma once

#include "platform/files.h"

namespace pelm {

struct folder_state_t {
    platform::file_t tmpf;  // the working copy, open for writing from start-up on
    int msg_cnt = 0;        // messages in the table
    int current_msg = 0;    // index of the current message
};

extern folder_state_t folder_state;

}  // namespace pelm
