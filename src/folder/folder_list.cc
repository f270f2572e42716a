#include "folder/folder_list.h"

#include "base/base.h"
#include "folder/folder_state.h"
#include "settings/settings.h"

namespace pelm {
namespace {

void run_backquoted(const std::string& command, msg_list_t* list) {
    // Only the pipe and signal bits are put back: what the command itself changed in the
    // state word (DO_UPDATE after a delete, READ_ONLY after a folder change) must stay.
    flags_guard_t keep(DO_PIPE | IS_PIPE | IGN_SIGS);
    core_state.glob_flags |= DO_PIPE | IGN_SIGS;
    // The command starts a line of its own; an outer pipe's input is not its input.
    core_state.glob_flags &= ~IS_PIPE;
    (void)command_seam.run_line(command, list);
}

}  // namespace

list_env_t folder_list_env() {
    list_env_t env;
    env.msg_cnt = folder_state.msg_cnt();
    env.current_msg = folder_state.current_msg;
    env.is_pipe = (core_state.glob_flags & IS_PIPE) != 0;
    env.run_command = run_backquoted;
    return env;
}

int get_msg_list(std::span<const std::string> words, msg_list_t* list) {
    return get_msg_list(words, list, folder_list_env());
}

int next_msg() {
    folder_state_t& fs = folder_state;
    if (fs.msg_cnt() <= 0) {
        set_current_msg(0);
        return 0;
    }
    bool wrap = is_set("wrap");
    int n = fs.current_msg;
    // At most one lap: coming back round to where we started means there is none.
    for (int steps = 0; steps < fs.msg_cnt(); ++steps) {
        if (++n >= fs.msg_cnt()) {
            if (!wrap) return fs.current_msg;
            n = 0;
        }
        if (n == fs.current_msg) break;
        if (fs.msg[n].m_flags & (DELETE | SAVED)) continue;
        set_current_msg(n);
        return n;
    }
    set_current_msg(0);
    return 0;
}

}  // namespace pelm
