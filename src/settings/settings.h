// Settings: the variable store and the other named lists, the internal settings that some
// variables drive, path expansion from them, and the commands that manage them.
//   settings/name_list   option_entry lists, var_lookup, var_set, var_unset, side effects
//   settings/var_table   the table of known variables and var_help
//   settings/alias_cmd   alias, cmd, my_hdr, fkey and their removal, expand, alternates
//   settings/mail_alias alias_to_address: mail aliases expanded in an address list
//   settings/env_cmd     setenv, unsetenv, printenv: the program's environment table
//   settings/paths       getpath, file_access, is_same_file: the "~", "+" and "%" shorthand of
//                        file names, expanded from the variables
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"

namespace pelm {

// One entry of a named list.
struct option_entry {
    std::string name;   // unique within its list, compared byte by byte
    std::string value;  // never absent: set without a value holds ""
};
using name_list = std::vector<option_entry>;  // sorted by name, except hdr_list

inline constexpr const char* DEFAULT_PROMPT = "Msg %m of %t: ";
inline constexpr const char* DEFAULT_HDR_FORMAT = "%25f %7d (%l/%c) \"%s\"";

struct settings_state_t {
    name_list set_list;     // variables
    name_list ignore_list;  // ignored header names
    name_list alias_list;   // mail aliases
    name_list cmd_list;     // command aliases
    name_list fkey_list;    // function-key macros
    name_list hdr_list;     // the user's own headers, in insertion order
    std::vector<std::string> alternates_list;  // the user's other addresses, stored reversed

    // Internal settings driven by variables, read directly where they matter.
    std::string prompt_format = DEFAULT_PROMPT;   // prompt
    std::string escape_string = "~";              // escape
    std::string hdr_format = DEFAULT_HDR_FORMAT;  // hdr_format
    int crt = 24;                                 // pager threshold in lines
    int screen = 18;                              // headers per screen
    bool crt_set = false;                         // crt has the user's value, not the window's
    bool screen_set = false;                      // screen likewise
    int wrap_column = 0;                          // 0: no wrapping
    int history_size = 1;                         // history lines kept
    std::vector<std::string> known_hosts;         // known_hosts words
    std::vector<std::string> own_hosts;           // hostname words
    int complete_key1 = 0;                        // completion keys, 0 = off
    int complete_key2 = 0;
    std::string help_path;                        // the help file
};
extern settings_state_t settings_state;

// The value of name, or none. For set_list a missing name is looked up in the program's
// environment, ignoring case.
std::optional<std::string> var_lookup(const name_list& list, std::string_view name);
// Shorthands on set_list.
std::optional<std::string> get_var(std::string_view name);
bool is_set(std::string_view name);
// Whether word is one of the words of the variable (split at tabs, blanks and commas),
// ignoring case; false when the variable is unset.
bool word_in_var(std::string_view var, std::string_view word);
// Lists a whole list through the pager: name, and for a non-empty value five blanks, a tab
// and the value.
void var_list(const name_list& list);
// Assignments from words (name, name=value, name= value, name = value). 1 all made,
// 0 one refused (reason printed), -1 out of memory. Runs set_list's side effects.
int var_set(name_list& list, const argv_t& words);
// Shorthand: var_set(set_list, {name, "=", value}).
int set_var(std::string_view name, std::string_view value);
// 1 removed, 0 none, -1 refused. Runs set_list's unset side effects.
int var_unset(name_list& list, std::string_view name);
// The help line of row index (name empty) or of the named variable; none past the table.
std::optional<std::string> var_help(int index, std::string_view name);
// The help line of a name, even an empty one: its row, or "not a default variable".
std::string var_help(std::string_view name);
// At a terminal, crt and screen follow its window (rows - 1 and rows - 7) unless the
// user set them; call where a new size should take effect (each prompt, each page).
void follow_window();
// Whether name is a read-only special variable that currently yields a value.
bool special_var_is_set(std::string_view name);

// Reads the working directory into variable cwd; reports and unsets it on failure.
void set_cwd();


}  // namespace pelm

// The modules of this subsystem, for other subsystems that include only this header.
#include "settings/alias_cmd.h"
#include "settings/env_cmd.h"
#include "settings/mail_alias.h"
#include "settings/paths.h"
