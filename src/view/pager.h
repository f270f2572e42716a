// The pager: the internal one stops every crt screen lines with "--more--" (at a terminal
// "b" there goes back a page and "/" skips to the next line matching an expression); an
// outside program (variable pager) gets the whole text on its standard input through a
// write pipe when the pager ends; only the last lines shown are kept in memory, for "b". One pager at a time; do_pager
// and more_prompt are declared in view/view.h. Owns the pager state below; changes
// IGN_SIGS and ECHO_FLAG while it runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/regex.h"
#include "view/view.h"

namespace pelm {

struct pager_state_t {
    int depth = 0;                 // starts not yet ended; only the outermost pair acts
    bool external = false;         // text goes to the pipe, not the console
    std::FILE* pipe = nullptr;     // the outside pager's write pipe; the pipe table owns it
    std::string command;           // the outside pager's command
    std::int64_t line_count = 0;   // screen lines since the last prompt
    std::int64_t char_count = 0;   // characters since the last newline
    bool quit = false;             // the user answered q
    bool echo_was_set = false;     // ECHO_FLAG at the start, put back at the end
    bool ign_sigs_was_set = false; // IGN_SIGS at the start, put back at the end
    platform::ere_t search;        // "/": the last expression searched for
    bool skipping = false;         // lines are dropped until one matches search
    std::string skipped;           // the line being skipped, up to its newline
    std::deque<std::string> kept;  // "b": the last whole lines shown, newest at the back
    std::size_t kept_bytes = 0;    // their size, held below a bound
    std::int64_t kept_first = 0;   // the number (from 0) of the first line kept
    std::string partial;           // the line being shown, up to its newline
};
extern pager_state_t pager_state;

}  // namespace pelm
