// The environment commands: setenv, unsetenv and printenv change and show the program's
// environment table (platform/environ), which programs started later inherit and which
// answers lookups of unset variables.
#pragma once

#include <string_view>

#include "base/base.h"

namespace pelm {

// Removes every string of the table named name; each freed place is taken by the last
// string of the table, so the order printenv shows is that of a table kept compact.
void env_remove(std::string_view name);
// Stores name=value at the end of the table after removing any old string of that name.
// False, with nothing changed, for a name the table cannot hold (empty or with "=").
[[nodiscard]] bool env_store(std::string_view name, std::string_view value);

// setenv [name [value]]: without arguments as printenv; more than two prints the help.
// 0; -1 after "setenv: %s: bad variable name\n" or "setenv: out of memory".
int setenv_cmd(int argc, argv_t& argv, msg_list_t* list);
// unsetenv name: exactly one argument, else the help. 0.
int unsetenv_cmd(int argc, argv_t& argv, msg_list_t* list);
// printenv [prefix]: every string (that begins with prefix), one a line, in table order. 0.
int printenv_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
