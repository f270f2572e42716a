// Digests: a message made of articles split into messages of their own, and the
// undigest command that writes them to a file or merges them into the table.
#pragma once

#include <cstdio>
#include <string_view>

#include "base/base.h"

namespace pelm {

// undigest [-m] [-p pattern] [message list] [file]: splits digest messages into their
// articles, into file (or a name made from the first digest's Subject) or, with -m, merged
// into the table (*list then holds the merged messages). 0, or -1 after a message.
int undigest_cmd(int argc, argv_t& argv, msg_list_t* list);

// Writes message index n split at lines beginning with separator to out. The number of
// messages written, or -1 after a message (or after an interrupt, silently).
int split_digest(int n, std::FILE* out, std::string_view separator = "--------");

}  // namespace pelm
