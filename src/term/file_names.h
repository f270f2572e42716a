// File-name patterns: the alternatives that braces stand for, and the existing files a
// pattern names. Paths are program paths ("~", "+" and "%" forms expanded by getpath).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelm {

// The texts the braces of pattern stand for (a{x,y}z: ayz, then axz), or the pattern
// itself when it has none. The count, or -1 (list empty) for a brace never closed.
int expand_braces(std::string_view pattern, std::vector<std::string>* list);
// The existing files matching pattern, sorted bytewise without repeats. A pattern that
// names an existing directory gives it alone. The count (0: none), or -1 (list empty)
// when a path cannot be expanded or a directory cannot be read. Prints nothing.
int expand_filenames(std::string_view pattern, std::vector<std::string>* list);

}  // namespace pelm
