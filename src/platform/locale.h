// The locale's character type: which character set the terminal shows.
// Host decisions: only LC_CTYPE is taken from the environment (LC_ALL, LC_CTYPE, LANG), so
// numbers, dates and collation stay those of the C locale; a locale the host does not
// have leaves the C locale in force.
#pragma once

#include <string>

namespace pelm::platform {

// Takes the character type from the environment. The locale's character set name (for
// example "UTF-8", "ISO-8859-1"), or "" under the C or POSIX locale.
std::string locale_charset_init();

}  // namespace pelm::platform
