/*
 * Keeps a copy of the environment as "name=value" strings and repeats each change in the process
 * environment. table() fills the copy on first use, whichever function comes first, and does not
 * read the process again afterwards. Lookups go through find_entry, and env_set and env_unset turn
 * a bad name away before they touch either side.
 */
#include "platform/environ.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <unistd.h>

extern char** environ;

namespace pelm::platform {
namespace {

struct environ_state_t {
    bool loaded = false;
    std::vector<std::string> table;  // "name=value" entries
};

environ_state_t env_state;

std::vector<std::string>& table() {
    if (!env_state.loaded) {
        // environ itself may be null, for instance after clearenv(); the table is then empty.
        for (char** e = environ; e && *e; ++e) env_state.table.emplace_back(*e);
        env_state.loaded = true;
    }
    return env_state.table;
}

// The entry for name, or end().
std::vector<std::string>::iterator find_entry(std::string_view name) {
    auto& t = table();
    for (auto it = t.begin(); it != t.end(); ++it) {
        std::string_view entry = *it;
        // The size test comes first to keep the index in range. For "PATH", the entry "PATH=/bin"
        // has '=' at index 4 and matches, while "PATHEXT=x" has 'E' there and does not.
        if (entry.size() > name.size() && entry[name.size()] == '=' &&
            entry.substr(0, name.size()) == name)
            return it;
    }
    return t.end();
}

bool valid_name(std::string_view name) {
    if (!name.empty() && name.find('=') == std::string_view::npos) return true;
    errno = EINVAL;
    return false;
}

void after_change(const std::string& name) {
    // The C library works from the zone it last parsed, so it must parse TZ again after a set or
    // an unset.
    if (name == "TZ") tzset();
}

}  // namespace

const std::vector<std::string>& environment() { return table(); }

std::optional<std::string> env_get(std::string_view name) {
    auto it = find_entry(name);
    if (it == table().end()) return std::nullopt;
    // "TZ=UTC" gives "UTC" from index 3; "TZ=" gives an empty string, which differs from the
    // nullopt of an unset name.
    return it->substr(name.size() + 1);
}

void env_set(std::string_view name, std::string_view value) {
    if (!valid_name(name)) return;
    std::string entry;
    entry.reserve(name.size() + 1 + value.size());
    entry.append(name).append(1, '=').append(value);
    auto it = find_entry(name);
    if (it != table().end())
        *it = std::move(entry);
    else
        table().push_back(std::move(entry));
    std::string n(name);
    // A value with a NUL byte is cut there in the process environment; the table keeps it.
    ::setenv(n.c_str(), std::string(value).c_str(), 1);
    after_change(n);
}

void env_unset(std::string_view name) {
    if (!valid_name(name)) return;
    auto it = find_entry(name);
    if (it != table().end()) table().erase(it);
    std::string n(name);
    ::unsetenv(n.c_str());
    after_change(n);
}

}  // namespace pelm::platform
