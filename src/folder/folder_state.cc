#include "folder/folder_state.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

namespace pelm {

folder_state_t folder_state;

void clear_msg_table() {
    folder_state.msg.resize(1);
    message_t& sentinel = folder_state.msg[0];
    sentinel.m_date_recv.clear();
    sentinel.m_date_sent.clear();
    sentinel.m_offset = 0;
    // The next load decides the reading again.
    folder_state.loose = false;
    folder_state.preamble.clear();
}

void set_current_msg(int n) { folder_state.current_msg = n; }

bool set_msg_flags(int n, std::uint32_t set, std::uint32_t clear) {
    std::uint32_t& f = folder_state.msg[static_cast<std::size_t>(n)].m_flags;
    const std::uint32_t was = f;
    f = (f | set) & ~clear;
    return f != was;
}

bool mark_msg(int n, std::uint32_t set, std::uint32_t clear) {
    if (!set_msg_flags(n, set, clear)) return false;
    core_state.glob_flags |= DO_UPDATE;
    return true;
}

void reorder_msgs(int first, const std::vector<int>& order) {
    std::vector<message_t> moved;
    moved.reserve(order.size());
    for (int n : order) moved.push_back(std::move(folder_state.msg[static_cast<std::size_t>(n)]));
    for (std::size_t k = 0; k < moved.size(); ++k)
        folder_state.msg[static_cast<std::size_t>(first) + k] = std::move(moved[k]);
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

bool create_working_copy_in(const std::string& dir, int first) {
    for (int n = first;; ++n) {
        std::string name = dir + "/m_" + std::to_string(n) + ".tmp";
        platform::file_t f = platform::create_exclusive(name, "w");
        if (f) {
            core_state.tempfile_name = name;
            folder_state.tmpf = std::move(f);
            return true;
        }
        if (errno != EEXIST) return false;
    }
}

}  // namespace pelm
