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

void note_folder_file(const platform::file_status_t& st) {
    folder_state.folder_file = {true, st.dev, st.ino, st.size, st.mtime_ns};
}

bool folder_file_rewritten(const platform::file_status_t& st) {
    const folder_file_t& was = folder_state.folder_file;
    if (!was.known) return false;
    if (st.dev != was.dev || st.ino != was.ino) return true;
    return st.size <= was.size && st.mtime_ns != was.mtime_ns;
}

}  // namespace pelm
