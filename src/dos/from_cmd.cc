#include "dos/from_cmd.h"

#include <span>
#include <string>

#include "base/base.h"
#include "dos/shell_cmd.h"
#include "folder/folder.h"
#include "search/search.h"
#include "view/view.h"

namespace pelm {
namespace {

enum class from_mode_t { none, forward, back };

// "+" or "-" as the first word; alone, it steps the current message.
from_mode_t read_mode(const argv_t& argv, std::size_t* at) {
    if (argv.size() < 2 || (argv[1] != "+" && argv[1] != "-")) return from_mode_t::none;
    bool alone = argv.size() == 2;
    *at = 2;
    int& current = folder_state.current_msg;
    if (argv[1] == "+") {
        if (alone && current < folder_state.msg_cnt() - 1) ++current;
        return from_mode_t::forward;
    }
    if (alone && current > 0) --current;
    return from_mode_t::back;
}

void trace_call(const argv_t& words) {
    std::string line = "calling: ";
    for (const std::string& w : words) line += "(" + w + ") ";
    print(line + "\n");
}

// Narrows the list to the messages whose author matches the pattern: among the listed
// ones when a list was given, else among all. -1 when there is no pick to ask.
int select_authors(const std::string& pattern, bool listed, msg_list_t* list) {
    command_handler pick = from_pick_handler();
    if (!pick) {
        print("from: pick is not available.\n");
        return -1;
    }
    argv_t words = listed ? argv_t{"pick", "-f", pattern}
                          : argv_t{"pick", "-r", "*", "-f", pattern};
    flags_guard_t saved;
    if (listed)
        core_state.glob_flags |= IS_PIPE;
    else
        core_state.glob_flags &= ~IS_PIPE;
    // Feeding a pipe, pick only leaves its matches in the list.
    core_state.glob_flags |= DO_PIPE;
    if (core_state.debug != 0) trace_call(words);
    (void)pick(static_cast<int>(words.size()), words, list);
    return 0;
}

}  // namespace

command_handler from_pick_handler() { return pick_cmd; }

int from_cmd(int argc, argv_t& argv, msg_list_t* list) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("from");
    std::size_t at = 1;
    from_mode_t mode = read_mode(argv, &at);
    int used = get_msg_list(std::span<const std::string>(argv).subspan(at), list);
    if (used < 0) return -1;
    at += static_cast<std::size_t>(used);
    if (at < argv.size() && select_authors(join_args(argv, at), used > 0, list) < 0) return -1;
    bool first = true;
    for (int i = 0; i < folder_state.msg_cnt(); ++i) {
        if (!list->test(static_cast<std::size_t>(i))) continue;
        print(hdr_line(i) + "\n");
        if (mode == from_mode_t::forward || (mode == from_mode_t::back && first))
            set_current_msg(i);
        first = false;
    }
    return 0;
}

}  // namespace pelm
