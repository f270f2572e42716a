// What the layers below the command language may ask of it. The language itself sits at
// the top (cmd/), above every handler; the handlers reach it only through command_seam,
// which start-up fills in before the first line runs (install_command_language).
#pragma once

#include <optional>
#include <string>

#include "base/base.h"

namespace pelm {

struct command_seam_t {
    // "~" words and "$" references of a line up to its first unquoted ";", for the
    // tokenizer's expanding mode; none after printing why.
    std::optional<std::string> (*expand_line)(const std::string& line) = nullptr;
    // Builds a line's words as the prompt does (history, aliases, expansion) and runs
    // them with the list given. The last command's result, or -1 when the line gave no
    // words. The state word's bits are the caller's to set.
    int (*run_line)(const std::string& line, msg_list_t* list) = nullptr;
    // The handler of a name in the command tables, or none.
    command_handler (*find_command)(const std::string& name) = nullptr;
    // The number the next history event will have, which prompts show for "!".
    int (*next_history_event)() = nullptr;
};
extern command_seam_t command_seam;

// Runs one command line as if typed. DO_PIPE and IS_PIPE are saved, cleared and restored.
// Returns the command's result, or -1 when the line gave no words.
int cmd_line(const std::string& line, msg_list_t* list = nullptr);

// Runs an outside program with interrupts held off, so that Ctrl-C reaches only the
// child; "%s: command not found.\n" when there is no such program.
void run_dos_command(const argv_t& argv);

}  // namespace pelm
