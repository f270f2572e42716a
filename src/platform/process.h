// Processes: the process number, starting programs with an argument vector, and the
// command interpreter (/bin/sh -c).
// Host decisions: fork and execvpe with the program's own environment table; the child
// gets the default actions of SIGINT, SIGPIPE and SIGXFSZ and an empty signal mask, and
// inherits only standard input, output and error (the layer opens everything else
// close-on-exec). The parent ignores SIGINT while it waits, so Ctrl-C reaches only the
// child; a termination signal during the wait is acted on at once (a poll point). An exec
// failure travels back through a close-on-exec pipe, so the parent returns -1 with the
// child's errno. Standard output and error are flushed before the start.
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
// The same with standard input read from the file input (a program path); -1 with errno
// when that file cannot be opened (the program is then not started).
int run_program(const std::vector<std::string>& argv, const std::string& input);

// The command interpreter: /bin/sh -c text, waited for. Returns the exit status, or a
// negative value when the shell could not be started.
int run_shell(const std::string& text);

}  // namespace pelm::platform
