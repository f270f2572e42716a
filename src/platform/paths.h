// Program paths are DOS-style texts ("c:\users\ann\mbox") that are shown and stored as
// they are; only at the system call do they become host paths: backslashes to "/", a
// leading drive letter to $PELM_DRIVE_<L> (default: the host root).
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

}  // namespace pelm::platform
