// The one-line report on the current folder and the prompt, both counted over the table.
#pragma once

#include <string>
#include <string_view>

namespace pelm {

// The counters of the table, recounted for every report and prompt.
struct msg_counts_t {
    int new_count = 0;      // messages without OLD
    int unread_count = 0;   // messages with UNREAD
    int deleted_count = 0;  // messages with DELETE
};
msg_counts_t count_messages();

// which 0: prints "\"FOLDER\"[ [read only]]: N message[s], N new, N unread" and a newline,
// the folder shortened by trim_filename. which 1: prints the prompt (no newline), showing
// next_event as the number of the next history event.
void status_line(int which, int next_event = 0);

// The path shortened for display: "+" for the folder directory, "~" for the home
// directory, relative to the variable cwd; otherwise unchanged. Only '/' separates.
std::string trim_filename(std::string_view path);

}  // namespace pelm
