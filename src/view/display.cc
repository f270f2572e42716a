#include "view/display.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "base/base.h"
#include "folder/folder.h"
#include "settings/settings.h"
#include "view/view.h"

namespace pelm {
namespace {

bool valid_msg(int n) { return n >= 0 && n < folder_state.msg_cnt(); }

bool skipped(int n) { return (folder_state.msg[n].m_flags & (DELETE | SAVED)) != 0; }

std::uint32_t flags_for(const std::string& name) {
    if (name == "top") return TOP_ONLY;
    if (!name.empty() && name[0] == '+') return NO_PAGE | NO_HEADER;
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z') return NO_IGNORE;
    return 0;
}

// The outside pager for message n, or none for the internal one.
std::optional<std::string> pager_for(int n, std::uint32_t flags) {
    if (flags & (NO_PAGE | TOP_ONLY)) return std::nullopt;
    if (folder_state.msg[n].m_lines <= settings_state.crt - 2) return std::nullopt;
    auto pager = get_var("pager");
    if (!pager || pager->empty() || *pager == "internal") return std::nullopt;
    return pager;
}

// Back over deleted and saved messages. -1 before the first one.
int step_back(int c) {
    do {
        --c;
    } while (c >= 0 && skipped(c));
    if (c >= 0) return c;
    print("No previous message.\n");
    set_current_msg(0);
    return -1;
}

// Forward from c (which may be just past the last message). With wrap set the search goes
// on from the first message, once round at most. -1 past the last one.
int step_forward(int c, bool skip) {
    const int cnt = folder_state.msg_cnt();
    const bool wrap = is_set("wrap");
    if (c >= cnt && wrap) c = 0;
    if (skip) {
        for (int steps = 0; c < cnt && skipped(c); ++steps) {
            if (steps >= cnt) {
                c = cnt;
                break;
            }
            if (++c >= cnt && wrap) c = 0;
        }
    }
    if (c < cnt) return c;
    print("No more messages.\n");
    set_current_msg(cnt - 1);
    return -1;
}

// Without a list: the message the name asks for becomes the list. -1 at either end.
int move_current(const std::string& name, msg_list_t* list) {
    const bool pipe = (core_state.glob_flags & IS_PIPE) != 0;
    int c = std::clamp(folder_state.current_msg, 0, folder_state.msg_cnt());
    if (!pipe && valid_msg(c)) list->reset(static_cast<std::size_t>(c));
    const bool next_name = name.empty() || name[0] == 'n';
    if ((next_name || name[0] == '+') && valid_msg(c) &&
        !(folder_state.msg[c].m_flags & UNREAD))
        ++c;
    if (!name.empty() && (name[0] == '-' || name == "previous"))
        c = step_back(c);
    else
        c = step_forward(c, next_name);
    if (c < 0) return -1;
    if (!pipe) list->set(static_cast<std::size_t>(c));
    return 0;
}

// The message through one pager: the result of ending it, -1 when an outside pager
// could not run.
int show_paged(int n, std::uint32_t flags, const std::optional<std::string>& pager) {
    do_pager(pager ? std::optional<std::string_view>(*pager) : std::nullopt, 1);
    std::string text = "Message #" + std::to_string(n + 1) + " (" +
                       std::to_string(folder_state.msg[n].m_lines) + " lines)\n";
    // A quit here or in the copy only ends this message's text.
    if (do_pager(std::string_view(text), 0) == 0) (void)copy_msg(n, nullptr, flags | DECODED);
    return do_pager(std::nullopt, 0);
}

void show_list(const msg_list_t& list, std::uint32_t flags) {
    bool any = false;
    for (int i = 0; i < folder_state.msg_cnt(); ++i) {
        if (!list.test(static_cast<std::size_t>(i))) continue;
        any = true;
        set_current_msg(i);
        display_msg(i, flags);
        check_signals();
    }
    if (!any) set_current_msg(0);
}

}  // namespace

void display_msg(int n, std::uint32_t flags) {
    const message_t& m = folder_state.msg[n];
    if ((m.m_flags & DELETE) && !is_set("show_deleted")) {
        const std::string number = std::to_string(n + 1);
        print("Message " + number + " deleted; Type 'undelete " + number + "' to undelete\n");
        return;
    }
    (void)mark_msg(n, 0, UNREAD);
    if (flags & TOP_ONLY) {
        print("Top of ");
        core_state.glob_flags |= CONT_PRNT;
        flags |= NO_HEADER;
    }
    std::optional<std::string> pager = pager_for(n, flags);
    // An outside pager that could not run has been reported; the message is shown here.
    if (show_paged(n, flags, pager) != 0 && pager) (void)show_paged(n, flags, std::nullopt);
}

int readmsg(int argc, argv_t& argv, msg_list_t* list) {
    msg_list_t scratch;
    if (!list) list = &scratch;
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("readmsg");
    if (core_state.glob_flags & IS_GETTING) {
        print("Not while you're in the editor, you don't.\n");
        return -1;
    }
    if (folder_state.msg_cnt() <= 0) {
        print("No messages.\n");
        return -1;
    }
    const std::string name = argc > 0 ? argv[0] : std::string();
    const std::uint32_t flags = flags_for(name);
    if (argc > 1) {
        std::span<const std::string> words(argv.data() + 1, argv.size() - 1);
        if (get_msg_list(words, list) < 0) return -1;
    } else if (move_current(name, list) < 0) {
        return -1;
    }
    if (!(core_state.glob_flags & DO_PIPE)) show_list(*list, flags);
    return 0;
}

}  // namespace pelm
