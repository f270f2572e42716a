// The history list and the history pass. The pass prepares every command line for the
// tokenizer: white space collapses, blanks go around unquoted ";" and "|", a message list
// written straight after a command name is split off it (p3 is p 3), and "!" references
// are replaced by words of earlier lines. The pass itself is pure: the list and the
// settings it needs come in a hist_env_t.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

// One remembered command line: its words as split without expansion.
struct history_event {
    int number = 0;  // from 1 upwards
    std::vector<std::string> words;
};

// Oldest first; a deque keeps the lookup by number a subtraction.
struct history_list_t {
    std::deque<history_event> events;
    int hist_count = 0;  // number of the newest event, 0 before the first
};

// What one run of the history pass needs, and the ":p" flag it hands back.
struct hist_env_t {
    const history_list_t* history = nullptr;  // none: no events
    int hist_size = 1;
    bool bang_special = true;  // neither IGN_BANG nor ignore_bang
    bool nonobang = false;
    int debug = 0;
    bool print_only = false;  // set by the ":p" selector
};

// The rewritten line, or none when the line must not run (a failed reference, or
// "argument list too long.\n"). *expanded is set when a "!" reference was substituted.
// prev_words are the words the newest event stands for (none: nothing done yet).
std::optional<std::string> hist_expand(const std::string& line,
                                       const std::vector<std::string>* prev_words,
                                       bool* expanded, hist_env_t& env);

// One reference; text is what follows the "!". The selected words joined with blanks go
// to out; returns the length of the reference in text, or none after the message.
std::optional<std::size_t> hist_ref(std::string_view text, std::string& out,
                                    const std::vector<std::string>* prev_words, hist_env_t& env);

// The event search of "!text" and "!?text?": the newest matching event's number goes to
// n; returns the length of the search in text, or none.
std::optional<std::size_t> hist_search(std::string_view text, int& n, const hist_env_t& env);

}  // namespace pelm
