#include "view/delete.h"

#include <span>
#include <string>

#include "base/base.h"
#include "folder/folder.h"
#include "settings/settings.h"
#include "view/view.h"

namespace pelm {
namespace {

enum class delete_mode_t { del, undel, del_show };

delete_mode_t delete_mode(const std::string& name) {
    if (!name.empty() && name[0] == 'u') return delete_mode_t::undel;
    if (name == "dt" || name == "dp") return delete_mode_t::del_show;
    return delete_mode_t::del;
}

// The words after the command name.
std::span<const std::string> arguments(const argv_t& argv) {
    if (argv.size() <= 1) return {};
    return std::span<const std::string>(argv.data() + 1, argv.size() - 1);
}

bool is_listed_current(const msg_list_t& list) {
    int cur = folder_state.current_msg;
    return cur >= 0 && cur < folder_state.msg_cnt() && list.test(static_cast<std::size_t>(cur));
}

// After the current message was deleted: the next one is shown, or, when there is none,
// the deleted one stays current.
void show_next(int before) {
    int cur = folder_state.current_msg;
    bool deleted = (folder_state.msg[cur].m_flags & DELETE) != 0;
    if (cur == before || deleted) {
        if (deleted) print("No more messages.\n");
        set_current_msg(before);
        return;
    }
    display_msg(cur, 0);
}

}  // namespace

int delete_cmd(int argc, argv_t& argv, msg_list_t* list) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("delete");
    if (core_state.glob_flags & READ_ONLY) {
        print("Folder is read-only\n");
        return -1;
    }
    msg_list_t own;
    if (!list) list = &own;
    if (get_msg_list(arguments(argv), list) < 0) return -1;
    delete_mode_t mode = delete_mode(argv.empty() ? std::string() : argv[0]);
    bool undeleting = mode == delete_mode_t::undel;
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!list->test(static_cast<std::size_t>(n))) continue;
        const std::uint32_t bit = DELETE;
        (void)set_msg_flags(n, undeleting ? 0 : bit, undeleting ? bit : 0);
    }
    bool current_listed = is_listed_current(*list);
    bool show = mode == delete_mode_t::del_show ||
                (mode == delete_mode_t::del && current_listed && is_set("autoprint"));
    core_state.glob_flags |= DO_UPDATE;
    if (undeleting || !current_listed) return 0;
    int before = folder_state.current_msg;
    if (!(folder_state.msg[before].m_flags & (DELETE | SAVED))) return 0;
    (void)next_msg();
    if (show && !(core_state.glob_flags & DO_PIPE)) show_next(before);
    return 0;
}

int preserve_cmd(int argc, argv_t& argv, msg_list_t* list) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("preserve");
    msg_list_t own;
    if (!list) list = &own;
    if (get_msg_list(arguments(argv), list) < 0) return -1;
    bool wanted = !(argv.size() > 0 && argv[0].rfind("un", 0) == 0);
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!list->test(static_cast<std::size_t>(n))) continue;
        const std::uint32_t bit = PRESERVE;
        (void)mark_msg(n, wanted ? bit : 0, wanted ? 0 : bit);
    }
    return 0;
}

}  // namespace pelm
