// The program's own environment table, read from the process at start-up; programs the
// program starts receive this table.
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
