// The commands that run outside programs, and the DOS services they share: the header
// flags and copy pattern of messages sent out, the debug level.
//   dos/shell_cmd     sh and stty
//   dos/dir_cmd       ls, cd and pwd
//   dos/debug_cmd     debug: the debug level
//   dos/always_ignore the header flags of messages sent to outside programs
//   dos/print_cmd     lpr
//   dos/copy_pattern  the copy pattern: which lines of a message the pipe command sends
//   dos/pipe_cmd      pipe and Pipe
//   dos/edit_cmd      edit, e and v
//   dos/from_cmd      from and f
// Files join this table as they land.
#pragma once

#include "dos/always_ignore.h"
#include "dos/copy_pattern.h"
#include "dos/debug_cmd.h"
#include "dos/dir_cmd.h"
#include "dos/edit_cmd.h"
#include "dos/from_cmd.h"
#include "dos/pipe_cmd.h"
#include "dos/print_cmd.h"
#include "dos/shell_cmd.h"
