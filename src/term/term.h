// Terminal input: reading keys and lines at the console.
//   term/pending_input  the pending-input stack read before the keyboard, reset_input
//   term/line_display   the line being edited on the screen: cursor moves, echo, redraw
//   term/line_input     edit_line: the line editor of the prompt, the composer and questions
//   term/file_names     expand_braces, expand_filenames: existing names matching a pattern
//   term/completion     complete_word, complete_bell: file-name completion while typing
//   term/key_map        line and composition key maps, the map and unmap commands
//   term/question       ask_yes_no: a question answered y or n at the console
//   term/save_opts      saveopts: the settings and key maps written out as an init file
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "term/line_display.h"
#include "term/pending_input.h"

namespace pelm {

// One key map: typed key text that stands for an expansion.
struct key_map {
    int k_func = 0;                          // the function: always the macro function
    int k_extra = 0;                         // always 0
    std::string k_key;                       // decoded key text, never empty
    std::optional<std::string> k_expansion;  // decoded expansion; none when empty
};
using key_map_list_t = std::vector<key_map>;  // newest first

struct term_state_t {
    input_stack_t pending_input;               // read before the keyboard, top at back()
    std::optional<input_stack_t> saved_input;  // suspended while a map reads a line
    std::deque<int> typed_ahead;               // keys given back, read before the keyboard
    line_display_t display;                    // the line being edited, on the screen
    key_map_list_t line_maps;                  // "map": prompts and command lines
    key_map_list_t compose_maps;               // "map!": while a letter is composed
    bool line_ended_by_cr = false;             // an LF right after belongs to that line
    bool completion_off = false;               // the completion keys are typed as they are
    bool keyboard_end = false;                 // the last line ended by Ctrl-D at a terminal
};
extern term_state_t term_state;

}  // namespace pelm

// The modules of this subsystem, for other subsystems that include only this header.
#include "term/completion.h"
#include "term/file_names.h"
#include "term/key_map.h"
#include "term/line_input.h"
#include "term/question.h"
#include "term/save_opts.h"
