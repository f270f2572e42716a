// Processes: the process number, starting programs with an argument vector, and the
// command interpreter (/bin/sh -c).
#pragma once

#include <string>
#include <vector>

namespace pelm::platform {

int process_id();

// Starts argv[0] (PATH search) with the words as arguments, in the console's cooked mode,
// with the default interrupt action, and waits for it. Returns the exit status (a signal
// death as 128 + signal), or -1 with errno when it could not be started (ENOENT: no such
// program). The program gets the program's own environment table.
int run_program(const std::vector<std::string>& argv);

// The command interpreter: /bin/sh -c text, waited for. Returns the exit status, or a
// negative value when the shell could not be started.
int run_shell(const std::string& text);

}  // namespace pelm::platform
