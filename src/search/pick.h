// The pick command: selecting messages of the current folder by an expression searched in
// the text or one header, by date, by position, or by a mix. Pick changes no message flags;
// it only leaves the selected messages as its output list.
#pragma once

#include <optional>
#include <string>

#include "base/base.h"
#include "search/pick_date.h"

namespace pelm {

// What one pick call was asked for, rebuilt by every call.
struct pick_call_t {
    bool invert = false;       // -x
    bool ignore_case = false;  // -i
    char field = 0;            // 0 whole text, 's' subject, 'f' author, 't' To, 'h' header
    std::string header;        // -h's header name, lower-cased
    int head = -1;             // +N; -1 not given
    int tail = -1;             // -N; -1 not given
    bool head_first = true;    // false when a tail count came before any head count
    std::optional<pick_when_t> when;  // -d or -a
    std::string expression;    // the words after the options, joined with blanks
};

// The line pick prints before it works ("Searching for messages that contain \"x\".\n"),
// for a call that searches or (searching false) only takes counts from the input, which
// was piped in when piped.
std::string pick_progress(const pick_call_t& call, bool searching, bool piped);

// pick [-x] [-i] [-s|-f|-t|-h header] [-d date] [-a age] [+N] [-N] [-r list] [-e]
// [expression]: selects from every message, the piped list or the -r list, prints the
// summary of each selected message (unless the output feeds a pipe) and leaves them in
// *list. An empty expression repeats the last one. 0, or -1 after a message.
int pick_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
