// The host layer: the only code that calls the operating system. Each service has its own
// header; this one gathers them. Nothing here prints; failures return -1 with errno kept.
// The host's state that the layer must remember (the saved terminal mode, the recorded
// signal, the environment table, the current drive) is one struct per .cc file.
//   platform/paths.h    program (DOS-style) paths to host paths, sh quoting, the current drive
//   platform/console.h  terminal test, raw and cooked modes, read_key, Ctrl-Z
//   platform/files.h    file status and operations, the RAII file, temp names
//   platform/file_copy.h  a file copied on a thread of its own (the working copy)
//   platform/dirs.h     directory listing, getcwd, chdir
//   platform/host.h     the host's defaults: the user's account, temp dir, spool, shell
//   platform/process.h  process number, starting programs, the command interpreter
//   platform/environ.h  the program's own environment table
//   platform/signals.h  recording interrupt and termination, the poll hook
//   platform/clock.h    the current time, local time and the host's zone
//   platform/locks.h    advisory locks and dot-locks
//   platform/locale.h   the locale's character set
//   platform/module.h   shared modules loaded while the program runs
//   platform/regex.h    extended regular expressions
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dirs.h"
#include "platform/environ.h"
#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/locale.h"
#include "platform/locks.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/regex.h"
#include "platform/signals.h"
