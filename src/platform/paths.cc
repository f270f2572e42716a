/*
 * Turns program paths, with their backslashes and drive letters, into host paths, and holds the
 * current drive that host_path compares against. A drive's directory is looked up in the
 * environment table on each use, so a changed setting applies to the next path.
 */
#include "platform/paths.h"

#include <algorithm>

#include "platform/environ.h"

namespace pelm::platform {
namespace {

struct paths_state_t {
    char drive = 'C';  // the current drive
};

paths_state_t paths_state;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool has_drive(std::string_view path) {
    return path.size() >= 2 && is_letter(path[0]) && path[1] == ':';
}

// The host directory of a drive without a trailing "/": "" stands for the host root.
std::string drive_directory(char letter) {
    // A value of "/mnt/d/" becomes "/mnt/d"; unset and "/" both become "", so that a "/" can
    // always follow.
    std::string dir = env_get(std::string("PELM_DRIVE_") + letter).value_or("");
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string with_slashes(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

}  // namespace

std::string host_path(std::string_view path) {
    if (!has_drive(path)) return with_slashes(path);
    char letter = upper(path[0]);
    std::string rest = with_slashes(path.substr(2));
    bool absolute = !rest.empty() && rest[0] == '/';
    // With C current, "C:mail" becomes "mail" and "C:" becomes ".", both relative to the process's
    // own directory.
    if (!absolute && letter == paths_state.drive) return rest.empty() ? "." : rest;
    std::string dir = drive_directory(letter);
    if (absolute) return dir + rest;
    // No directory is remembered for other drives, so with D at "/mnt/d" both "D:a" and "D:\a"
    // give "/mnt/d/a".
    return dir + "/" + rest;
}

std::string sh_quote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and a new one opened: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

std::string sh_host_path(std::string_view path) { return sh_quote(host_path(path)); }

char current_drive() { return paths_state.drive; }

void set_current_drive(char letter) {
    // Stored in upper case because host_path compares it with an upper-case letter; anything but a
    // letter is ignored.
    if (is_letter(letter)) paths_state.drive = upper(letter);
}

}  // namespace pelm::platform
