#include "folder/folder_state.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

#include "settings/settings.h"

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

int msg_limit_for(const std::optional<std::string>& value) {
    if (!value || value->empty()) return MAXMSGS;
    long long n = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') return MAXMSGS;
        if (n < NO_MSG_LIMIT) n = n * 10 + (c - '0');
    }
    if (n == 0 || n >= NO_MSG_LIMIT) return NO_MSG_LIMIT;
    return n > MAXMSGS ? static_cast<int>(n) : MAXMSGS;
}

void choose_msg_limit() {
    folder_state.msg_limit = msg_limit_for(get_var("msg_limit"));
    // Lists made from now on cover the table as far as the limit (or as it grows).
    msg_list_width = folder_state.msg_limit == NO_MSG_LIMIT
                         ? std::max(MAXMSGS, static_cast<int>(folder_state.msg.size()) - 1)
                         : folder_state.msg_limit;
}

void widen_msg_lists() {
    msg_list_width = std::max(msg_list_width, folder_state.msg_cnt());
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
