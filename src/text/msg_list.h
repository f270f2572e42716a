// Message lists: the user's notation (numbers, ranges, ^ . $ *, braces, backquotes) parsed
// into the bit set, and the bit set written back as text. The parser reads no globals: the
// folder's size, the current message and the way to run a backquoted command come in a
// list_env_t; folder/folder_list.h builds one from the open folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/msg_list_type.h"

namespace pelm {

// What parsing a list needs to know about the folder.
struct list_env_t {
    int msg_cnt = 0;         // messages in the table
    int current_msg = -1;    // index of the current message
    bool is_pipe = false;    // the list already holds a piped input
    // Runs the text between backquotes as a command line, leaving its output list in *list
    // (cleared by the caller). Empty: backquoted commands select nothing.
    std::function<void(const std::string& command, msg_list_t* list)> run_command;
};

// Parses the leading message-list words of words (a handler passes its arguments, argv
// after the name) into *list, adding to what it holds. Returns the number of words used
// (0 when none was a list; the current message is then put in unless a list was piped in),
// or -1 after printing why: "No messages.\n", a parser message, or "message list too
// long.\n" when the list part exceeds a 511-character line.
[[nodiscard]] int get_msg_list(std::span<const std::string> words, msg_list_t* list,
                               const list_env_t& env);

// The parser proper. Returns the offset in text where the list ended, or none after
// printing a syntax message; *list is then cleared entirely.
[[nodiscard]] std::optional<std::size_t> parse_list(std::string_view text, msg_list_t* list,
                                                    const list_env_t& env);

// A 1-based message number from word's leading digits, or for a word beginning with
// ^ $ . the first, last or current message. 0 after printing "Invalid message number: %s\n".
[[nodiscard]] int msg_number(std::string_view word, int msg_cnt, int current_msg);

// text[at] is a "`": runs the command up to the closing "`" into *list (after clearing it).
// Returns the offset just after the closing "`", or none after "unmatched backquote (`)\n"
// or "Invalid null command\n".
[[nodiscard]] std::optional<std::size_t> backquote_list(std::string_view text, std::size_t at,
                                                        msg_list_t* list,
                                                        const list_env_t& env);

// The list as text: runs of one, two and three or more as "a", "a b" and "a-b", each
// followed by a blank unless it ends at the last message. Empty list: "".
std::string list_to_str(const msg_list_t& list, int msg_cnt);

}  // namespace pelm
