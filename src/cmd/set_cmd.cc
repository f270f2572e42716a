#include <algorithm>
#include <string>

#include "base/base.h"
#include "cmd/cmd.h"
#include "folder/folder.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

void show_all_variable_help() {
    pager_start();
    for (int i = 0;; ++i) {
        auto line = var_help(i, "");
        if (!line || pager_text(*line + "\n") == -1) break;
    }
    pager_end();
}

// Removes every entry. A refused removal (edit_hdrs while a letter is composed) keeps
// its entry and the loop goes on with the next one, so it cannot spin.
void unset_all(name_list& list) {
    std::size_t i = 0;
    while (i < list.size()) {
        std::string name = list[i].name;  // the entry goes away during the call
        if (var_unset(list, name) != 1) ++i;
    }
}

int unset_names(const std::string& base, name_list& list, const argv_t& argv) {
    if (argv.size() < 2) {
        print(base + " what?\n");
        return -1;
    }
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if (argv[i] == "*") {
            unset_all(list);
        } else if (var_unset(list, argv[i]) == 0 && (core_state.glob_flags & WARNING)) {
            print("un" + base + ": " + argv[i] + " not set\n");
        }
    }
    return 0;
}

// The receiving end of a pipeline: the variable named by the first word takes the
// incoming list as its value.
void set_from_pipe(const std::string& word, const msg_list_t* list) {
    std::string name = word.substr(0, word.find('='));
    std::string text = list ? list_to_str(*list, folder_state.msg_cnt()) : std::string();
    if (text.empty() && !is_set(name)) return;
    (void)var_set(settings_state.set_list, {name, "=", text});
}

}  // namespace

int set_cmd(int, argv_t& argv, msg_list_t* list) {
    if (argv.empty()) return -1;
    const bool un = argv[0].size() > 2 && argv[0][0] == 'u';
    const std::string base = un ? argv[0].substr(2) : argv[0];
    name_list& names = base == "set" ? settings_state.set_list : settings_state.ignore_list;

    if (argv.size() > 1 && argv[1] == "-?") return cmd_help_for(base);
    if (argv.size() > 1 && !argv[1].empty() && argv[1][0] == '?') {
        if (argv[1] == "?all")
            show_all_variable_help();
        else
            print(var_help(std::string_view(argv[1]).substr(1)) + "\n");
        return 0;
    }
    if (un) return unset_names(base, names, argv);
    if (argv.size() < 2) {
        var_list(names);
        return 0;
    }
    if (core_state.glob_flags & IS_PIPE) {
        if (base != "set") {
            print("You can't pipe to the \"" + base + "\" command.\n");
            return -1;
        }
        set_from_pipe(argv[1], list);
        return 0;
    }
    (void)var_set(names, argv_t(argv.begin() + 1, argv.end()));
    return 0;
}

}  // namespace pelm
