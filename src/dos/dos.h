// DOS services and outside programs: temporary files and pipe emulation.
//   dos/pipe   system, open_pipe, close_pipe, discard_pipe, the pipe table and its owner
// Files join this table as they land.
#pragma once

#include "dos/pipe.h"
