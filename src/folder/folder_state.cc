#include "folder/folder_state.h"

namespace pelm {

folder_state_t folder_state;

void clear_msg_table() {
    for (message_t& m : folder_state.msg) {
        m.m_date_recv.clear();
        m.m_date_sent.clear();
    }
    folder_state.msg_cnt = 0;
    folder_state.msg[0].m_offset = 0;
    // The next load decides the reading again.
    folder_state.loose = false;
    folder_state.preamble.clear();
}

}  // namespace pelm
