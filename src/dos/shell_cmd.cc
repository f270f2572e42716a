#include "dos/shell_cmd.h"

#include "base/base.h"
#include "pipe/pipe.h"
#include "platform/host.h"
#include "settings/settings.h"

namespace pelm {

std::string join_args(const argv_t& argv, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < argv.size(); ++i) {
        // Comparing with from, not 0, avoids a leading blank: "sh ls -l" from 1 gives "ls -l".
        if (i > from) out += ' ';
        out += argv[i];
    }
    return out;
}

int sh_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("shell");
    // The words are a command line for the interpreter: running them is the job.
    std::string line =
        argc > 1 ? join_args(argv, 1) : get_var("shell").value_or(platform::SYSTEM_SHELL);
    if (system(line) < 0) print_err("WARNING: system(" + line + ") failed\n");
    return 0;
}

int stty_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("stty");
    // Built before the flag is set, so the state it restores is the caller's.
    flags_guard_t echo_state(ECHO_FLAG);
    core_state.glob_flags |= ECHO_FLAG;
    run_dos_command(argv);
    return 0;
}

}  // namespace pelm
