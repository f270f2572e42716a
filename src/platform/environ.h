// The program's own environment table, read from the process at start-up; programs the
// program starts receive this table.
// Host decisions: the table is copied from the process environment on first use. env_set
// and env_unset change the table and the process environment alike (setenv/unsetenv), so
// that the C library's own lookups (TZ, PATH for the program search) see what the program
// sees; a change of TZ is followed by tzset(). A name that is empty or holds "=" is
// refused (errno EINVAL, the table unchanged).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm::platform {

// Every entry as "name=value", in table order.
const std::vector<std::string>& environment();
// Exact, case-sensitive lookup.
std::optional<std::string> env_get(std::string_view name);
void env_set(std::string_view name, std::string_view value);
void env_unset(std::string_view name);

}  // namespace pelm::platform
