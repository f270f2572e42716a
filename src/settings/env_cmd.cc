#include "settings/env_cmd.h"

#include <cerrno>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/environ.h"

namespace pelm {
namespace {

// The "=" must follow directly, so "HOME" does not match "HOMEDIR=/x". Case matters here, unlike
// in the variable lookup that falls back to this table.
bool names_string(std::string_view entry, std::string_view name) {
    return entry.size() > name.size() && entry[name.size()] == '=' &&
           entry.substr(0, name.size()) == name;
}

std::optional<std::size_t> find_env_string(std::string_view name) {
    const std::vector<std::string>& table = platform::environment();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (names_string(table[i], name)) return i;
    return std::nullopt;
}

// The platform removes a string keeping the order of the rest; sending the strings
// between the freed place and the last one to the end once more leaves the last string
// in the freed place.
void remove_at(std::size_t at, std::string_view name) {
    // Removing B from A B C D E copies C and D, leaving out E. After the unset the table is A C D
    // E, and moving C and then D to the end gives A E C D. The strings are copied because the
    // table changes during the loop, and the size test keeps the range valid when the removed
    // string is the last one.
    const std::vector<std::string>& table = platform::environment();
    std::vector<std::string> between(table.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                     table.end() - (at + 1 < table.size() ? 1 : 0));
    platform::env_unset(name);
    for (const std::string& entry : between) {
        std::size_t eq = entry.find('=');
        std::string entry_name = entry.substr(0, eq);
        std::string value = entry.substr(eq + 1);
        platform::env_unset(entry_name);
        platform::env_set(entry_name, value);
    }
}

// A name holding "=" has to be refused, since "A=B" would otherwise match the string "A=B=C",
// which belongs to A.
bool valid_name(std::string_view name) {
    return !name.empty() && name.find('=') == std::string_view::npos;
}

// The prefix is compared with the whole string, so "HOME=" selects just that variable while "HO"
// also selects "HOST=x". An empty prefix matches everything.
int print_strings(std::string_view prefix) {
    std::string out;
    for (const std::string& entry : platform::environment())
        if (std::string_view(entry).substr(0, prefix.size()) == prefix) out += entry + "\n";
    print(out);
    return 0;
}

}  // namespace

// Repeats until no match is left, so duplicates go too; each search starts afresh because a
// removal reorders the table.
void env_remove(std::string_view name) {
    if (!valid_name(name)) return;
    while (std::optional<std::size_t> at = find_env_string(name)) remove_at(*at, name);
}

bool env_store(std::string_view name, std::string_view value) {
    if (!valid_name(name)) return false;
    env_remove(name);
    platform::env_set(name, value);
    return true;
}

int setenv_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("setenv");
    if (argc < 2) return print_strings("");
    if (argc > 3) return cmd_help_for("setenv");
    try {
        // A name given without a value is stored with an empty one: "setenv X" gives "X=".
        if (!env_store(argv[1], argc > 2 ? argv[2] : std::string())) {
            print("setenv: " + argv[1] + ": bad variable name\n");
            return -1;
        }
    } catch (const std::bad_alloc&) {
        sys_error("setenv: out of memory", ENOMEM);
        return -1;
    }
    return 0;
}

int unsetenv_cmd(int argc, argv_t& argv, msg_list_t*) {
    // The count is tested first, so argv[1] is read only when it exists. Removing a name that is
    // not in the table still returns 0.
    if (argc != 2 || argv[1] == "-?") return cmd_help_for("unsetenv");
    env_remove(argv[1]);
    return 0;
}

int printenv_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("printenv");
    return print_strings(argc > 1 ? std::string_view(argv[1]) : std::string_view());
}

}  // namespace pelm
