#include "settings/alias_cmd.h"

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "base/base.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

// What a name of the shared handler asks for.
enum class list_mode_t { define, remove, expand };

// The list pointer refers into the global settings_state, so nothing here owns it; in expand mode
// it is filled in but not read.
struct list_command_t {
    list_mode_t mode;
    name_list* list;
    const char* help_topic;
    bool header_label;  // my_hdr: the name must be a header label
};

// The command name chooses the list: for the removing names (beginning with "u") by
// their third character, otherwise by their first.
list_command_t list_command(const std::string& name) {
    settings_state_t& s = settings_state;
    const bool removing = name[0] == 'u';
    // "unalias" yields 'a' and "uncmd" yields 'c', while "un_hdr" yields '_' and "my_hdr" yields
    // 'm'. The last two match no branch below and so keep the preset hdr_list and help topic.
    char key = removing ? (name.size() > 2 ? name[2] : '\0') : name[0];
    list_command_t c{removing ? list_mode_t::remove : list_mode_t::define, &s.hdr_list,
                     "my_hdr", false};
    if (name == "expand") {
        c.mode = list_mode_t::expand;
        c.help_topic = "alias";
    } else if (key == 'a') {
        c.list = &s.alias_list;
        c.help_topic = "alias";
    } else if (key == 'c') {
        c.list = &s.cmd_list;
        c.help_topic = "cmd";
    } else if (key == 'f') {
        c.list = &s.fkey_list;
        c.help_topic = "fkey";
    } else {
        c.header_label = !removing;
    }
    return c;
}

// Names are handled in order, so after a "*" any later name is reported as not set. A missing name
// does not stop the loop or make the command fail.
int remove_entries(const argv_t& argv, name_list& list) {
    if (argv.size() < 2) {
        print(argv[0] + " what?\n");
        return -1;
    }
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if (argv[i] == "*")
            list.clear();
        else if (var_unset(list, argv[i]) == 0)
            print("\"" + argv[i] + "\" isn't set\n");
    }
    return 0;
}

int expand_aliases(const argv_t& argv) {
    if (argv.size() < 2) {
        print("expand which alias?\n");
        return -1;
    }
    for (std::size_t i = 1; i < argv.size(); ++i) {
        print(argv[i] + ": ");
        // A failed expansion has printed its reason, which ends the line.
        if (std::optional<std::string> addresses = alias_to_address(argv[i]))
            print(*addresses + "\n");
    }
    return 0;
}

int show_entry(const name_list& list, const std::string& name) {
    if (std::optional<std::string> value = var_lookup(list, name))
        print(*value + "\n");
    else
        print(name + " is not set\n");
    return 0;
}

// The words as one "name=value" text: the first blank, tab or "=" ends the name.
int define_entry(const argv_t& argv, name_list& list) {
    std::string text = join_words(argv_t(argv.begin() + 1, argv.end()));
    if (text.size() > MAXLINELEN) {
        print(argv[0] + ": definition too long (511 characters at most).\n");
        return -1;
    }
    // With "my_hdr From: Ann Lee" the first blank is at 5, so the text becomes "From:=Ann Lee".
    // Later blanks and "=" signs stay in the value.
    std::size_t cut = text.find_first_of(" \t=");
    if (cut != std::string::npos) {
        text[cut] = '=';
        // Only the part after the name is normalised, and the length limit above has already been
        // applied to the text as typed.
        if (&list == &settings_state.alias_list) {
            std::string addresses = text.substr(cut + 1);
            fix_up_addr(&addresses);
            text.replace(cut + 1, std::string::npos, addresses);
        }
    }
    // Passing the text as a single word keeps var_set from reading the value's words as further
    // assignments. Its 0 (refused) and -1 (out of memory) both become -1 here.
    return var_set(list, {text}) == 1 ? 0 : -1;
}

std::string reversed(std::string_view s) { return std::string(s.rbegin(), s.rend()); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

int alias_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argv.empty() || argv[0].empty()) return -1;
    const list_command_t c = list_command(argv[0]);
    if (argc > 1 && argv[1] == "-?") return cmd_help_for(c.help_topic);
    if (c.mode == list_mode_t::remove) return remove_entries(argv, *c.list);
    if (c.mode == list_mode_t::expand) return expand_aliases(argv);
    if (argv.size() < 2) {
        var_list(*c.list);
        return 0;
    }
    // Only the first word is tested, before the show-or-define choice, so asking for a header's
    // value needs the colon too.
    if (c.header_label && argv[1].find(':') == std::string::npos) {
        print("header labels must end with a ':' (" + argv[1] + ")\n");
        return -1;
    }
    // "alias ann" shows the entry, whereas "alias ann=" goes on to define it with an empty value.
    if (argv.size() == 2 && argv[1].find('=') == std::string::npos)
        return show_entry(*c.list, argv[1]);
    return define_entry(argv, *c.list);
}

// For login "ann", the host name "hosta" becomes "hosta!ann" and is stored as "nna!atsoh"; typing
// "!hosta!ann" stores the same string.
std::string alternate_stored_form(std::string_view typed, std::string_view login_name) {
    if (!typed.empty() && typed[0] == '!') return reversed(typed.substr(1));
    if (!typed.empty() && typed[0] == '*') return std::string(typed);
    return reversed(std::string(typed) + "!" + std::string(login_name));
}

std::string alternate_shown_form(std::string_view stored, std::string_view login_name) {
    // A pattern is kept as typed and shown as typed, so that it reads back the same.
    if (!stored.empty() && stored[0] == '*') return std::string(stored);
    std::string shown = reversed(stored);
    // The last "!" separates the login from the path before it. With login "ann", "nna!atsoh"
    // reads "hosta!ann" and is shown as "hosta"; with another login it is shown as "!hosta!ann",
    // whose leading "!" keeps the login from being appended when it is typed again.
    std::size_t bang = shown.rfind('!');
    if (bang != std::string::npos &&
        equal_ignoring_case(std::string_view(shown).substr(bang + 1), login_name))
        return shown.substr(0, bang);
    return "!" + shown;
}

std::string alternates_listing() {
    std::string out;
    for (const std::string& alt : settings_state.alternates_list) {
        out += alternate_shown_form(alt, core_state.login_name);
        out += ' ';
    }
    return out;
}

int alternates_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("alts");
    if (argc < 2) {
        std::string listing = alternates_listing();
        if (!listing.empty()) print(listing + "\n");
        return 0;
    }
    std::vector<std::string>& alternates = settings_state.alternates_list;
    // New alternates replace the old ones rather than adding to them. If memory runs out midway
    // the list is emptied again, so a partly built one never stays in use.
    alternates.clear();
    try {
        for (std::size_t i = 1; i < argv.size(); ++i)
            alternates.push_back(alternate_stored_form(argv[i], core_state.login_name));
    } catch (const std::bad_alloc&) {
        alternates.clear();
        sys_error("alternates", ENOMEM);
        return -1;
    }
    return 0;
}

// The key must match the defined name exactly, including case. A key defined with empty text
// yields an empty string, which differs from none.
std::optional<std::string> fkey_macro(std::string_view key) {
    return var_lookup(settings_state.fkey_list, key);
}

}  // namespace pelm
