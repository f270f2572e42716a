#include "base/commands.h"

#include <cerrno>

#include "platform/process.h"

namespace pelm {

command_seam_t command_seam;

int cmd_line(const std::string& line, msg_list_t* list) {
    flags_guard_t keep_pipe_bits(DO_PIPE | IS_PIPE);
    core_state.glob_flags &= ~(DO_PIPE | IS_PIPE);
    return command_seam.run_line(line, list ? list : &core_state.msg_list);
}

namespace {

// IGN_SIGS is set while an outside program runs, so Ctrl-C reaches only the child.
struct ign_sigs_guard_t {
    ign_sigs_guard_t() { core_state.glob_flags |= IGN_SIGS; }
    ign_sigs_guard_t(const ign_sigs_guard_t&) = delete;
    ign_sigs_guard_t& operator=(const ign_sigs_guard_t&) = delete;
    ~ign_sigs_guard_t() { core_state.glob_flags &= ~IGN_SIGS; }
};

}  // namespace

void run_dos_command(const argv_t& argv) {
    if (argv.empty()) return;
    ign_sigs_guard_t ignore_interrupts;
    if (platform::run_program(argv) != -1) return;
    int err = errno;
    if (err == ENOENT)
        print(argv[0] + ": command not found.\n");
    else
        sys_error(argv[0], err);
}

}  // namespace pelm
