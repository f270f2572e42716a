// Directories: listing, the current directory, changing it.
// Host decisions: opendir/readdir, getcwd (no length limit), chdir and mkdir on the host
// path. A change of directory to a path with a drive makes that drive current.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::platform {

// Entry names of a directory ("." and ".." included), unsorted; nullopt with errno.
std::optional<std::vector<std::string>> list_directory(std::string_view path);
// The current directory as a host path; nullopt with errno.
std::optional<std::string> current_directory();
int change_directory(std::string_view path);
int make_directory(std::string_view path, unsigned mode);

}  // namespace pelm::platform
