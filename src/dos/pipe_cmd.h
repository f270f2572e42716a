// The pipe command: messages sent into one run of a command (pipe, or Pipe for bodies
// only), optionally from a copy pattern's first line on.
#pragma once

#include <cstdint>
#include <optional>

#include "base/base.h"
#include "dos/copy_pattern.h"

namespace pelm {

// Sends message n to the started pager with the copy flags: only the lines the pattern
// takes when one is given. Lines sent, or -1 when the copy failed or the user quit the
// pager.
int copy_msg_pattern(int n, std::uint32_t flags, const std::optional<copy_pattern_t>& pattern);

// pipe [-p pattern] [message list] [command], Pipe ...: the listed messages, headers
// included unless alwaysignore names "pipe" (Pipe: bodies only), go into one write pipe on
// the command, which runs once when all are sent. Without a command "/bin/sh" gets each
// message's body from its first line beginning with "#!". Each message becomes current;
// unread ones are marked read (DO_UPDATE); deleted ones are skipped ("Message %d deleted; "
// "skipping it.\n") unless show_deleted is set. Reached also under another name, a word
// that is no command met in a pipeline: then every word belongs to the command line.
// -1 after "Specify a pattern with -p\n", "No messages.\n", a bad list or "Must specify a
// legitimate command or shell.\n"; else 0.
int pipe_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
