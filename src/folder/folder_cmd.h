// The commands that choose and fill the current folder (folder/fo, update, folders,
// merge), and the test whether a file begins like a folder.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/base.h"

namespace pelm {

// folder [-N] [-n] [-r] [!] [name] and update [-N] [-r] [!] (argv[0] "update"). Writes the
// current folder back, then empties the table and loads the new folder ("#" the previous
// one, "&" the mbox); without a name prints the status report. 0, or -1 after a message.
// Sets or clears READ_ONLY, clears DO_UPDATE, sets NEW_MAIL when a message has no Status.
int folder_cmd(int argc, argv_t& argv, msg_list_t* list);

// folders: lists the folder directory with the ls command; its result.
int folders_cmd(int argc, argv_t& argv, msg_list_t* list);

// merge [-N] name: appends another folder's messages to the table; *list gets them.
int merge_cmd(int argc, argv_t& argv, msg_list_t* list);

// Reads the answer to a question at the console into line (at most max bytes); negative
// at the end of input. The line editor is one.
using read_answer_t = int (*)(std::string& line, std::size_t max);

// 1 when path is empty or its first line is a separator line; otherwise 0, or, when a
// question is given, the user's answer to "\"PATH\": QUESTION [n] " read with read_answer
// (none: the answer is no).
int test_folder(const std::string& path, const char* question,
                read_answer_t read_answer = nullptr);

}  // namespace pelm
