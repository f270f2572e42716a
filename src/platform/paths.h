// Program paths are DOS-style texts ("c:\users\ann\mbox") that are shown and stored as
// they are; only at the system call do they become host paths: backslashes to "/", a
// leading drive letter to $PELM_DRIVE_<L> (default: the host root).
// Host decisions: the drive's directory comes from the program's own environment table
// (trailing "/" dropped). A drive-relative path ("d:notes", or "d:" alone) on the current
// drive is relative to the current directory; on another drive it is relative to that
// drive's directory, since only the current drive has a current directory of its own.
// The current drive is C until a change of directory names another one.
#pragma once

#include <string>
#include <string_view>

namespace pelm::platform {

// The host form of a program path.
std::string host_path(std::string_view path);
// Quotes a text for /bin/sh as one plain word ('...' with ' as '\'').
std::string sh_quote(std::string_view text);
// The host form of a program path, quoted for /bin/sh.
std::string sh_host_path(std::string_view path);

// The current drive, an upper-case letter.
char current_drive();
// Makes the drive of letter (either case) current; change_directory calls it.
void set_current_drive(char letter);

}  // namespace pelm::platform
