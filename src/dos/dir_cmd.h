// The directory commands: ls (a listing through the lister program, paged), cd (the
// working directory, searched along cdpath) and pwd.
#pragma once

#include <string>
#include <string_view>

#include "base/base.h"

namespace pelm {

// The lister's command line: the lister text (the value of lister, "dir/w" when unset,
// and a blank) with the argument text appended, or, when the lister text holds "%", put
// in at its "%s" ("%%" is a "%"; any other "%" stays as it is).
std::string lister_command(std::string_view lister_text, std::string_view args);

// ls [options and file names]: words beginning with "-" reach the lister unchanged; the
// others are expanded with getpath and must exist ("%s: %s\n" with the word and the error
// text, -1). Each word reaches the lister as one argument, never read by the shell. The
// lister's output is paged. -1 when it cannot be run (the command line
// through the system-error reporter); else 0.
int ls_cmd(int argc, argv_t& argv, msg_list_t* list);

// cd [directory], pwd. cd tries the directory (a relative one under each element of cdpath
// instead), selecting the drive it names even if the change then fails; a failure is
// reported with the directory as typed and the system's error text, and, when variable
// warning is set, "Working dir: %s\n" follows; sets CONT_PRNT after a failure. cwd is
// recorded again either way. cd returns 0; pwd prints cwd and returns 0, or -1 when cwd
// has no value.
int cd_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
