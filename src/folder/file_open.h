// The small file-opening helpers shared by the folder store, saving and delivery: the open
// with a private creation mask, the reopen of the working copy, the opener of a letter's
// file outputs, the file copier of the composer, and the "open" debugging command.
#pragma once

#include <cstdio>
#include <string_view>

#include "base/base.h"
#include "folder/lock.h"
#include "platform/files.h"

namespace pelm {

// Opens path with a stdio mode while the creation mask is 077, so that a file it creates
// is readable and writable by its owner only; the previous mask is restored. An empty
// file_t with errno set on failure.
platform::file_t mask_fopen(std::string_view path, const char* mode);

// Closes stream and opens path again for writing from its start ("w", mask 077). The
// stream is replaced; it is empty (errno set) when the open failed.
void reopen_empty(platform::file_t& stream, std::string_view path);

// Opens a record file or file recipient of a letter for writing at its end: a name that is
// not absolute is expanded (a new file allowed); with locked through lock_fopen, else with
// the private mask. Empty after a message: "%s is a directory.\n", "%s: %s\n" (name and
// expansion error), the path and the system error for an existing file that is not
// writable, "Can't write to %s" with the system error when the open fails. A pipe
// recipient is not a file: its caller opens it with open_pipe.
locked_file_t open_file(std::string_view name, bool locked);

// Copies the file name into stream (mode "r") or the whole of stream, from its start, into
// the file (mode "w" or "a"), and prints "%s: " with the expanded path and the number of
// lines ("added " first for mode "a"). The name "-" while only sending (IS_SENDING set,
// IS_GETTING clear) is standard input or output, which stay open. 0, or -1 after a
// message: no name, an expansion error, a directory, an open, read or write failure.
int file_copy(std::string_view name, std::FILE* stream, std::string_view mode);

// The "open" command: with no arguments prints "open file descriptors:" and the open
// descriptor numbers, highest first, and returns 0; with any argument returns -1.
int open_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
