// The command language: turning a line into commands and running them. The layers below
// reach it through command_seam (base/commands.h), which install_command_language fills
// in; the tokenizer (text/tokenizer) and the message-list parser (text/msg_list,
// folder/folder_list) sit low enough for every handler.
//   cmd/dispatch         make_command, do_command, exec_argv, install_command_language
//   cmd/cmd_table        the three command tables, the one index of every command
//   cmd/builtins         echo, eval, quit/exit, "?", version
//   cmd/help             help_display and the help command
//   cmd/history          the history list, "!" references and the history command
//   cmd/alias            command aliases: expansion of a line
//   cmd/expand           "$" references, "~" words and the special variables
//   cmd/source           init files and the source command
//   cmd/set_cmd          set, unset, ignore, unignore (set writes a pipeline's incoming list)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "cmd/history.h"
#include "folder/folder_list.h"
#include "text/msg_list.h"
#include "text/tokenizer.h"

namespace pelm {

struct cmd_state_t {
    int status_value = 0;      // result of the last command run by do_command
    int command_depth = 0;     // commands running now, each inside the one before
    std::string output_text;   // text form of the last successful command's output list
    history_list_t history;    // the command lines typed at the prompt
    bool print_only = false;   // the line's ":p" selector: show it, do not run it
};
extern cmd_state_t cmd_state;

// Commands that may run inside one another (eval, backquote lists, aliases that call
// them, sourced files): past this many, exec_argv refuses to run one more.
inline constexpr int MAX_COMMAND_DEPTH = 100;

// Counts one level of nesting in depth for as long as it lives, the interrupt unwind
// included.
class nesting_t {
public:
    explicit nesting_t(int& depth) : depth_(depth) { ++depth_; }
    ~nesting_t() { --depth_; }
    nesting_t(const nesting_t&) = delete;
    nesting_t& operator=(const nesting_t&) = delete;

private:
    int& depth_;
};

// History pass, plain split, alias expansion, expanding split. *prev_words (when given)
// receives the line's unexpanded words, its history entry.
std::optional<word_vec_t> make_command(const std::string& line, word_vec_t* prev_words);
// Runs a word vector cut at ";" and "|"; returns the last command's result.
int do_command(word_vec_t vec, msg_list_t* list);
// Runs one simple command: tables, message list, DOS program, or "command not found".
// Inside MAX_COMMAND_DEPTH others it prints "%s: commands nested too deeply (more than
// 100).\n" instead and returns -1.
int exec_argv(int argc, argv_t& argv, msg_list_t* list);
// Lends the command language to the layers below (command_seam); start-up calls it first.
void install_command_language();

struct command_entry_t {
    const char* name;
    command_handler handler;
};
// Looks a name up in cmd_table, ucb_cmd_table and hidden_cmd_table, in that order.
command_handler find_command(const std::string& name);
// The real commands, in table order (the "?" listing sorts them).
const std::vector<command_entry_t>& real_commands();
// The short forms, in table order.
const std::vector<command_entry_t>& ucb_commands();

// The version command: prints version_text; result -1.
int version_cmd(int argc, argv_t& argv, msg_list_t* list);

// quit, exit, x, q, xit. With no words at all (the end of input) or a name beginning
// with "q" the folder is updated first; a refused update returns -1. Otherwise it ends
// the program through cleanup(0). "%s: too many arguments\n" and -1 for extra words.
int quit_cmd(int argc, argv_t& argv, msg_list_t* list);

// Shows a topic of the help file at path, or, with an empty path, pages the given lines.
// 0, or -1 when the help file is unusable.
int help_display(const std::string& topic, const std::string& path);
int help_display(const std::vector<std::string>& lines);
int help_cmd(int argc, argv_t& argv, msg_list_t* list);

// Records a prompt line's unexpanded words as the next event, keeping the number of
// events the variable history asks for. Out of memory, only this event is lost.
void add_history(const std::vector<std::string>& words);
// format_prompt for the current message, "!" showing the next history event.
std::string format_prompt(std::string_view format);
// Whether the last line asked to be shown only (":p"); the flag is cleared.
bool take_print_only();
// history [-h] [-r] [count]: lists the events through the pager.
int history_cmd(int argc, argv_t& argv, msg_list_t* list);
// set, unset, ignore, unignore: the variables and the ignored headers; set at the end of a
// pipeline stores the incoming list as message numbers.
int set_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm

// The modules of this subsystem, for other subsystems that include only this header.
#include "cmd/builtins.h"
#include "cmd/expand.h"
#include "cmd/source.h"
