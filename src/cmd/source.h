// Init files: the source command finds a file of command lines and src_lines reads and
// runs it, with comments, continued lines and if/else/endif blocks. Owns the count of
// readings in progress; each reading's file belongs to its caller.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "cmd/cmd.h"

namespace pelm {

// Readings in progress: a file that sources itself must fail, not exhaust the stack.
struct source_state_t {
    int depth = 0;  // source commands reading a file right now
};
extern source_state_t source_state;

// Nested readings allowed at once (a source command inside a sourced file nests).
inline constexpr int MAX_SOURCE_DEPTH = 32;

// One reading of an init file, shared by the nested readings of its if blocks.
struct src_reading_t {
    std::string file_name;         // the name in messages
    std::FILE* file = nullptr;     // open for reading; not owned
    int line_no = 0;               // physical lines read so far
    bool stopped_by_exit = false;  // an "exit" line ended the reading
    int if_depth = 0;              // nested readings of if blocks in progress
};

// Blocks read as nested readings at once; a deeper "if" is reported and its block skipped,
// so that a file of endless "if" lines cannot exhaust the stack.
inline constexpr int MAX_IF_DEPTH = 1000;

// source [file]: runs the command lines of file, or, without one, of the user's init file
// (PELMRC, MAILRC, ~/pelm.rc, ~/no_alt_mail_file, else the library's pelm.rc). Past
// MAX_SOURCE_DEPTH nested files it prints "%s: too many nested source commands.\n". Called
// with no words at all (start-up) and no user's init file, it returns -1 quietly. "!" is
// not a history character while the file runs. 0; -1 when the file is unusable, and also
// inside a pipeline or a key-map macro; -2 when it is a directory.
int source_cmd(int argc, argv_t& argv, msg_list_t* list);

// Reads and runs lines of reading.file from level (the open if blocks). nested: the call
// reads the true branch of an if for its caller and returns 1 at the endif that closes
// it. Otherwise 0 at the end of the file or after "exit"; a nested reading leaves the
// file at its end, so that every enclosing reading ends too. Errors in the file are
// reported with the file name and line number and never stop the reading.
int src_lines(src_reading_t& reading, int level, bool nested);

// The command line "source <file>" with the name quoted when the command language would
// otherwise split or expand it, so that source receives it unchanged.
std::string source_command_line(std::string_view file);

}  // namespace pelm
