// Command aliases: a command line rebuilt with each command alias replaced by its text,
// recursively. Pure: the alias list, the command tables and the history settings come in
// an alias_env_t; the only output is the failure messages, through the reporter.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cmd/history.h"

namespace pelm {

// Which command table a name belongs to, for the warning notes.
enum class command_kind_t { none, real, ucb };

// What one expansion of a line reads, and the state it keeps while it runs.
struct alias_env_t {
    // The text of the command alias name, or none (the cmd_list lookup).
    std::function<std::optional<std::string>(const std::string& name)> lookup;
    // The command table of a name; only asked when warning is set.
    std::function<command_kind_t(const std::string& name)> kind;
    bool warning = false;  // the WARNING bit: note aliases named like commands
    hist_env_t hist;       // for the "!" references of alias texts

    std::optional<std::string> expanding;  // the alias whose text is being expanded
    int nesting = 0;                       // nested expansions under way
};

// Nested expansions allowed before "Alias loop.\n".
inline constexpr int ALIAS_NESTING_LIMIT = 20;

// The text of the alias name, or none. Records name as the alias being expanded; with
// warning set, notes "(real command: \"%s\" aliased to \"%s\")\n" or "(ucb-command: ...)".
std::optional<std::string> alias_value(const std::string& name, alias_env_t& env);

// Rebuilds *buffer from argv (the line's words split without expansion), command by
// command, replacing every command whose first word is an alias by the alias text; the
// text's "!" references select the command's own words, and without any the command's
// arguments are appended. 0, or -1 after "Alias loop.\n", "Not enough buffer space.\n"
// (the rebuilt line would exceed 511 characters) or a history message; *buffer is then
// unspecified and the line must not run.
[[nodiscard]] int alias_expand(std::string* buffer, const std::vector<std::string>& argv,
                               alias_env_t& env);

}  // namespace pelm
