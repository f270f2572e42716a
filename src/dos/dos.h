// DOS services and outside programs: temporary files and pipe emulation, glob patterns,
// and the commands that run outside programs.
//   dos/pipe          system, open_pipe, close_pipe, discard_pipe, discard_all_pipes, the
//                     pipe table and its owner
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
#include "dos/pipe.h"
#include "dos/pipe_cmd.h"
#include "dos/print_cmd.h"
#include "dos/shell_cmd.h"
