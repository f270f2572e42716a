// The prompt formatter: a prompt format expanded for a message of the current folder.
#pragma once

#include <string>
#include <string_view>

namespace pelm {

// format expanded for message index n: "\n" and "\r" a newline, "\t" a tab, "\" before
// another character that character; "%m" the message number (0 in an empty folder), "%t"
// the messages, "%d" deleted, "%n" new, "%u" unread, "%f" the folder's last path component
// and "%F" its whole path (each with " [read-only]" in a read-only folder), "%D %W %M %N %T
// %Y %y" the current time through format_time from that letter on (the letters after it
// are copied as well), "%" before another character that character, "!" next_event, the
// number of the next history event. The result is text, never a printf format.
std::string format_prompt(int n, std::string_view format, int next_event);

}  // namespace pelm
