// The command language: turning a line into commands and running them.
//   cmd/tokenizer        mk_argv: words, quoting and separator marks
//   cmd/dispatch         make_command, do_command, exec_argv, run_dos_command, cmd_line
//   cmd/cmd_table        the three command tables, the one index of every command
//   cmd/builtins         echo, eval, quit/exit, "?", version
//   cmd/help             help_display and the help command
//   cmd/history          the history list, "!" references and the history command
//   cmd/alias            command aliases: expansion of a line
//   cmd/msg_list         message lists: parsing, text form, next message
//   cmd/expand           "$" references, "~" words and the special variables
//   cmd/source           init files and the source command
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "cmd/history.h"

namespace pelm {

// The result of mk_argv: the words, and for each whether it is an unquoted separator
// (";" or "|" made by the tokenizer). argc is the word count, or -1 after an unmatched quote.
struct word_vec_t {
    argv_t words;
    std::vector<bool> is_sep;  // same length as words
    int argc = 0;
};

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

// Splits a line into words. With expansion: "~" words and "$" references expanded, quotes
// removed, separators marked, and the text after the first ";" kept as one unexpanded word.
// Without: words keep every character. None for no words, a failed expansion or a word
// over 511 characters ("argument list too long.\n").
std::optional<word_vec_t> mk_argv(const std::string& line, bool expand);

// The words joined with single blanks (traces and listings).
std::string join_words(const argv_t& words);

// History pass, plain split, alias expansion, expanding split. *prev_words (when given)
// receives the line's unexpanded words, its history entry.
std::optional<word_vec_t> make_command(const std::string& line, word_vec_t* prev_words);
// Runs a word vector cut at ";" and "|"; returns the last command's result.
int do_command(word_vec_t vec, msg_list_t* list);
// Runs one command line as if typed. DO_PIPE and IS_PIPE are saved, cleared and restored.
// Returns the command's result, or -1 when the line gave no words.
int cmd_line(const std::string& line, msg_list_t* list = nullptr);
// Runs one simple command: tables, message list, DOS program, or "command not found".
// Inside MAX_COMMAND_DEPTH others it prints "%s: commands nested too deeply (more than
// 100).\n" instead and returns -1.
int exec_argv(int argc, argv_t& argv, msg_list_t* list);
void run_dos_command(const argv_t& argv);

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

// The version text, and the version command (prints it; result -1).
std::string version_text();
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

}  // namespace pelm

// The modules of this subsystem, for other subsystems that include only this header.
#include "cmd/builtins.h"
#include "cmd/expand.h"
#include "cmd/msg_list.h"
#include "cmd/source.h"
#include "cmd/tokenizer.h"
