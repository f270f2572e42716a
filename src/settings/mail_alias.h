// Mail aliases in address lists: every address that names an alias is replaced by the
// alias's addresses, recursively. The core is pure: the aliases come in as a lookup;
// alias_to_address(list) reads the current alias list.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelm {

// The value of a mail alias, or none.
using alias_lookup_t = std::function<std::optional<std::string>(std::string_view name)>;

// The list with its aliases expanded, addresses joined with ", ". At the top level an
// address is looked up by its bare address, inside an alias value by its whole text; an
// alias with an empty value is kept as written. An empty lookup (no aliases defined)
// gives a copy of the list. None for an empty list, for a list or alias value holding a
// malformed address (its warning is printed), after "alias references too many
// addresses!\n" (30 levels of aliases) or "address length too long.\n" (more than 512
// characters, each address counted with its ", "; for a copy too).
std::optional<std::string> alias_to_address(std::string_view list, const alias_lookup_t& lookup);

// alias_to_address with the current mail aliases.
std::optional<std::string> alias_to_address(std::string_view list);

}  // namespace pelm
