// DOS services and outside programs: temporary files and pipe emulation, glob patterns.
//   dos/pipe   system, open_pipe, close_pipe, discard_pipe, the pipe table and its owner
//   dos/glob   glob_match: the shell-style pattern matcher
// Files join this table as they land.
#pragma once

#include "dos/glob.h"
#include "dos/pipe.h"
