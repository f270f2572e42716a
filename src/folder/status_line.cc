#include "folder/status_line.h"

#include <cstdio>
#include <optional>

#include "base/base.h"
#include "folder/folder_state.h"
#include "folder/prompt.h"
#include "settings/settings.h"

namespace pelm {
namespace {

// path is dir itself or lies below it; *rest gets what follows dir (its '/' included).
bool under(std::string_view path, std::string_view dir, std::string_view* rest) {
    if (dir.empty() || path.substr(0, dir.size()) != dir) return false;
    // Only whole components match: "/home/al" is no parent of "/home/albert".
    if (path.size() > dir.size() && path[dir.size()] != '/') return false;
    *rest = path.substr(dir.size());
    return true;
}

std::string folder_directory(const std::optional<std::string>& home) {
    if (auto f = get_var("folder"); f && !f->empty()) return *f;
    if (home) return *home + "/mail";
    return "~/mail";
}

}  // namespace

msg_counts_t count_messages() {
    msg_counts_t c;
    for (int i = 0; i < folder_state.msg_cnt(); ++i) {
        std::uint32_t f = folder_state.msg[i].m_flags;
        if (!(f & OLD)) ++c.new_count;
        if (f & UNREAD) ++c.unread_count;
        if (f & DELETE) ++c.deleted_count;
    }
    return c;
}

std::string trim_filename(std::string_view path) {
    auto home = get_var("home");
    std::string dir = folder_directory(home);
    std::string_view rest;
    // When folder and home name the same directory, "+" is skipped and the path is shown with "~".
    if ((!home || *home != dir) && under(path, dir, &rest))
        return "+" + std::string(rest.empty() ? rest : rest.substr(1));
    if (home && under(path, *home, &rest)) return "~" + std::string(rest);
    // For cwd itself nothing would be left to show, and substr(1) on an empty rest would throw.
    if (auto cwd = get_var("cwd"); cwd && under(path, *cwd, &rest) && !rest.empty())
        return std::string(rest.substr(1));
    return std::string(path);
}

void status_line(int which, int next_event) {
    msg_counts_t c = count_messages();
    if (which == 1) {
        print(format_prompt(folder_state.current_msg, settings_state.prompt_format, next_event));
        return;
    }
    int n = folder_state.msg_cnt();
    const std::string counts = ": " + std::to_string(n) + " message" + (n == 1 ? "" : "s") +
                               ", " + std::to_string(c.new_count) + " new, " +
                               std::to_string(c.unread_count) + " unread\n";
    std::string line = "\"" + trim_filename(core_state.mailfile) + "\"";
    if (core_state.glob_flags & READ_ONLY) line += " [read only]";
    print(line + counts);
}

}  // namespace pelm
