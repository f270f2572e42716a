#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>

#include "base/base.h"
#include "platform/console.h"
#include "platform/dirs.h"
#include "platform/environ.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {

settings_state_t settings_state;

namespace {

constexpr int CRT_DEFAULT = 18;
constexpr int SCREEN_DEFAULT = 18;
constexpr int WRAP_DEFAULT = 78;
constexpr char COMPLETE_DEFAULT[] = "\\E\\CD";  // kept in key notation, not decoded

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::optional<std::string> environment_lookup(std::string_view name) {
    for (const std::string& entry : platform::environment()) {
        auto eq = entry.find('=');
        if (eq == std::string::npos) continue;
        if (equal_ignoring_case(std::string_view(entry).substr(0, eq), name))
            return entry.substr(eq + 1);
    }
    return std::nullopt;
}

// The decimal number of the leading digits after blanks and a sign; 0 without digits.
// Clamped so that a long run of digits cannot overflow.
int leading_number(std::string_view v) {
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        if (n <= INT_MAX) n = n * 10 + (v[i] - '0');
    if (n > INT_MAX) n = INT_MAX;
    return static_cast<int>(negative ? -n : n);
}

// A host list's words as the tokenizer cuts them (plain mode: quotes kept, ";" and "|"
// end a word).
std::vector<std::string> split_words(const std::string& text) {
    std::optional<word_vec_t> vec = mk_argv(text, false);
    return vec ? std::move(vec->words) : std::vector<std::string>{};
}

// The default help file expanded, or the bare name when that fails or names a directory.
std::string default_help_path() {
    if (core_state.default_help_path.empty()) return "cmd_help";
    path_result_t expanded = getpath(core_state.default_help_path, path_need_t::must_exist);
    if (expanded.kind != path_kind_t::file) return "cmd_help";
    return expanded.path;
}

void set_flag(std::uint32_t bit, bool on) {
    if (on)
        core_state.glob_flags |= bit;
    else
        core_state.glob_flags &= ~bit;
}

// A set variable's effect on the internal settings; value is the stored value, which some
// variables rewrite.
void set_side_effect(std::string_view name, std::string& value) {
    settings_state_t& s = settings_state;
    if (name == "prompt") {
        s.prompt_format = value.empty() ? DEFAULT_PROMPT : value;
    } else if (name == "warning") {
        set_flag(WARNING, true);
    } else if (name == "mil_time") {
        set_flag(MIL_TIME, true);
    } else if (name == "date_received") {
        set_flag(DATE_RECV, true);
    } else if (name == "escape") {
        s.escape_string = value.empty() ? "~" : value;
    } else if (name == "hdr_format") {
        s.hdr_format = value.empty() ? DEFAULT_HDR_FORMAT : value;
    } else if (name == "crt") {
        s.crt = value.empty() ? CRT_DEFAULT : std::max(leading_number(value), 2);
        s.crt_set = true;
    } else if (name == "screen") {
        s.screen = value.empty() ? SCREEN_DEFAULT : std::max(leading_number(value), 1);
        s.screen_set = true;
    } else if (name == "wrapcolumn") {
        s.wrap_column = value.empty() ? WRAP_DEFAULT : std::max(leading_number(value), 0);
        value = std::to_string(s.wrap_column);
    } else if (name == "history") {
        s.history_size = value.empty() ? 1 : std::max(leading_number(value), 1);
    } else if (name == "realname") {
        // As setenv does: the old NAME goes and the new one ends the table.
        (void)env_store("NAME", value);
    } else if (name == "known_hosts" || name == "hostname") {
        for (char& c : value)
            if (c == ',') c = ' ';
        (name == "hostname" ? s.own_hosts : s.known_hosts) = split_words(value);
    } else if (name == "complete") {
        if (value.empty()) {
            value = COMPLETE_DEFAULT;
            s.complete_key1 = 27;
            s.complete_key2 = 4;
        } else {
            // Stored decoded, so the listing shows the keys themselves.
            decode_keys(value);
            s.complete_key1 = static_cast<unsigned char>(value[0]);
            s.complete_key2 = value.size() > 1 ? static_cast<unsigned char>(value[1]) : 0;
        }
    } else if (name == "cmd_help") {
        s.help_path = value.empty() ? default_help_path() : value;
        value = s.help_path;
    }
}

// An unset variable's effect on the internal settings; false when the unset is refused.
bool unset_side_effect(std::string_view name) {
    settings_state_t& s = settings_state;
    if (name == "prompt") {
        s.prompt_format = DEFAULT_PROMPT;
    } else if (name == "warning") {
        set_flag(WARNING, false);
    } else if (name == "mil_time") {
        set_flag(MIL_TIME, false);
    } else if (name == "date_received") {
        set_flag(DATE_RECV, false);
    } else if (name == "escape") {
        s.escape_string = "~";
    } else if (name == "hdr_format") {
        s.hdr_format = DEFAULT_HDR_FORMAT;
    } else if (name == "crt") {
        s.crt = CRT_DEFAULT;
        s.crt_set = false;
        follow_window();
    } else if (name == "screen") {
        s.screen = SCREEN_DEFAULT;
        s.screen_set = false;
        follow_window();
    } else if (name == "wrapcolumn") {
        s.wrap_column = 0;
    } else if (name == "history") {
        s.history_size = 1;
    } else if (name == "known_hosts") {
        s.known_hosts.clear();
    } else if (name == "hostname") {
        s.own_hosts.clear();
    } else if (name == "complete") {
        s.complete_key1 = 0;
        s.complete_key2 = 0;
    } else if (name == "cmd_help") {
        s.help_path = default_help_path();
    } else if (name == "edit_hdrs" && (core_state.glob_flags & IS_GETTING)) {
        // The letter in progress was begun under the current way of editing headers.
        print("You pelm finish this letter first.\n");
        return false;
    }
    return true;
}

name_list::iterator find_entry(name_list& list, std::string_view name) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->name == name) return it;
    return list.end();
}

name_list::iterator insert_entry(name_list& list, option_entry entry) {
    if (&list == &settings_state.hdr_list) return list.insert(list.end(), std::move(entry));
    auto at = list.begin();
    while (at != list.end() && at->name <= entry.name) ++at;
    return list.insert(at, std::move(entry));
}

// One assignment: 1 made, 0 refused (reason printed), -1 out of memory.
int assign(name_list& list, const std::string& name, const std::string& value) {
    const bool is_set_list = &list == &settings_state.set_list;
    // An empty name could never be unset again by name.
    if (name.empty()) {
        print("No variable specified\n");
        return 0;
    }
    if (is_set_list && special_var_is_set(name)) {
        print("You can't change " + name + " with \"set\".\n");
        return 0;
    }
    if (var_unset(list, name) == -1) return 0;
    name_list::iterator entry;
    try {
        entry = insert_entry(list, option_entry{name, value});
    } catch (const std::bad_alloc&) {
        sys_error("calloc", ENOMEM);
        return -1;
    }
    if (is_set_list) set_side_effect(entry->name, entry->value);
    return 1;
}

}  // namespace

void follow_window() {
    std::optional<platform::window_t> window = platform::window_size();
    if (!window) return;
    settings_state_t& s = settings_state;
    if (!s.crt_set) s.crt = std::max(window->rows - 1, 2);
    if (!s.screen_set) s.screen = std::max(window->rows - 7, 1);
}

bool special_var_is_set(std::string_view name) {
    // Every special variable yields a value ("0" or "1" for the mode tests); only
    // thisfolder falls back to the store when no folder is open.
    if (name == "thisfolder") return !core_state.mailfile.empty();
    for (const char* special : {"iscurses", "istool", "hdrs_only", "is_shell", "is_sending",
                                "redirect", "status", "output", "version"})
        if (name == special) return true;
    return false;
}

std::optional<std::string> var_lookup(const name_list& list, std::string_view name) {
    for (const option_entry& e : list)
        if (e.name == name) return e.value;
    if (&list == &settings_state.set_list) return environment_lookup(name);
    return std::nullopt;
}

std::optional<std::string> get_var(std::string_view name) {
    return var_lookup(settings_state.set_list, name);
}

bool is_set(std::string_view name) { return get_var(name).has_value(); }

bool word_in_var(std::string_view var, std::string_view word) {
    std::optional<std::string> value = get_var(var);
    if (!value) return false;
    std::string v = lower_case(*value);
    std::string w = lower_case(word);
    std::size_t at = 0;
    while (at < v.size()) {
        std::size_t end = v.find_first_of(" \t,", at);
        if (end == std::string::npos) end = v.size();
        if (end > at && v.compare(at, end - at, w) == 0) return true;
        at = end + 1;
    }
    return false;
}

void var_list(const name_list& list) {
    pager_start();
    for (const option_entry& e : list) {
        std::string line = e.name;
        if (!e.value.empty()) {
            line += "     \t";
            line += e.value;
        }
        line += '\n';
        if (pager_text(line) == -1) break;
    }
    pager_end();
}

int var_set(name_list& list, const argv_t& words) {
    std::size_t i = 0;
    while (i < words.size()) {
        const std::string& word = words[i++];
        std::string name, value;
        auto eq = word.find('=');
        if (eq == 0) {
            print("No variable specified\n");
            return 0;
        }
        if (eq != std::string::npos) {
            name = word.substr(0, eq);
            if (eq + 1 < word.size())
                value = word.substr(eq + 1);
            else if (i < words.size())
                value = words[i++];
        } else {
            name = word;
            if (i < words.size() && words[i] == "=") {
                ++i;
                if (i < words.size()) value = words[i++];
            }
        }
        int r = assign(list, name, value);
        if (r != 1) return r;
    }
    return 1;
}

int set_var(std::string_view name, std::string_view value) {
    return var_set(settings_state.set_list, {std::string(name), "=", std::string(value)});
}

int var_unset(name_list& list, std::string_view name) {
    if (list.empty() || name.empty()) return 0;
    // The internal setting returns to its default even when the name is not in the list.
    if (&list == &settings_state.set_list && !unset_side_effect(name)) return -1;
    auto it = find_entry(list, name);
    if (it == list.end()) return 0;
    list.erase(it);
    return 1;
}

void set_cwd() {
    auto cwd = platform::current_directory();
    if (!cwd || cwd->size() > MAXLINELEN) {
        if (cwd) errno = ERANGE;
        sys_error("set_cwd");
        var_unset(settings_state.set_list, "cwd");
        return;
    }
    set_var("cwd", *cwd);
}

}  // namespace pelm
