#include "settings/paths.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/base.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace pelm {
namespace {

const char* const DEFAULT_FOLDER = "~/mail";

std::string home_dir() {
    auto home = get_var("home");
    return home && !home->empty() ? *home : platform::temp_dir();
}

bool has_wildcard(std::string_view path) {
    return path.find_first_of("?*") != std::string_view::npos;
}

// Pattern characters are never part of a real name here: such a name does not exist.
std::optional<platform::file_status_t> lookup_status(std::string_view path) {
    if (has_wildcard(path)) {
        errno = ENOENT;
        return std::nullopt;
    }
    return platform::file_status(path);
}

bool is_rooted(std::string_view p) {
    return (!p.empty() && (p[0] == '/' || p[0] == '\\')) || (p.size() >= 2 && p[1] == ':');
}

// Joined with "/", so that the path shown can be pasted into a shell.
std::string join_path(std::string_view dir, std::string_view name) {
    std::string out(dir);
    out += '/';
    out += name;
    return out;
}

path_result_t error_result(std::string text) { return {std::move(text), path_kind_t::error}; }

// "~other": on this program only the user's own home exists.
path_result_t other_user(std::string_view path) {
    std::string_view rest = path.substr(1);
    auto end = rest.find('/');
    if (end == std::string_view::npos) end = rest.find('\\');
    return error_result("no such user: " + std::string(rest.substr(0, end)));
}

// "+name": the folder directory; a relative folder directory lies under home.
std::optional<path_result_t> folder_path(std::string_view name, std::string& out,
                                         path_need_t need) {
    auto folder = get_var("folder");
    out = folder && !folder->empty() ? *folder : DEFAULT_FOLDER;
    if (!name.empty()) out += '/';
    out += name;
    if (is_rooted(out)) return std::nullopt;
    if (out[0] != '~') out.insert(0, "~/");
    return getpath(out, need);
}

path_result_t look_up(std::string path, path_need_t need) {
    if (!path.empty() && path.back() == ':') path += '.';
    auto st = lookup_status(path);
    if (!st) {
        int err = errno;
        if (err == ENOENT && need == path_need_t::may_be_new)
            return {std::move(path), path_kind_t::file};
        return error_result(std::strerror(err));
    }
    return {std::move(path), st->is_dir ? path_kind_t::directory : path_kind_t::file};
}

}  // namespace

path_result_t getpath(std::string_view path, path_need_t need) {
    std::string out;
    if (path.empty() || path == "~") {
        out = home_dir();
    } else if (path[0] == '~') {
        if (path[1] != '/' && path[1] != '\\') return other_user(path);
        out = join_path(home_dir(), path.substr(2));
    } else if (path[0] == '%') {
        if (path.size() == 1 || path[1] == ' ' || path[1] == '\t')
            out = core_state.spool_mailbox;
        else
            out = join_path(core_state.spool_dir, path.substr(1));
    } else if (path[0] == '+') {
        if (auto expanded = folder_path(path.substr(1), out, need)) return *expanded;
    } else if (path[0] == '\\') {
        out = path.substr(1);
    } else {
        out = path;
    }
    return look_up(std::move(out), need);
}

int file_access(std::string_view path, int mode) {
    if (has_wildcard(path)) {
        errno = ENOENT;
        return -1;
    }
    return platform::file_access_host(path, mode) == 0 ? 0 : -1;
}

bool is_same_file(const std::string& a, const std::string& b) {
    return a == b || (!a.empty() && !b.empty() && platform::same_file(a, b));
}

bool is_spool_mailbox(const std::string& path) {
    return is_same_file(path, core_state.spool_mailbox);
}

bool is_init_file_name(std::string_view name) {
    return name == "pelm.rc" || name == "mail.rc" || name == "no_alt_mail_file";
}

}  // namespace pelm
