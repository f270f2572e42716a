#include <cerrno>
#include <cstdlib>

#include "cmd/cmd.h"
#include "core/core.h"
#include "folder/folder.h"
#include "pipe/pipe.h"
#include "platform/platform.h"
#include "send/send.h"
#include "settings/settings.h"
#include "term/term.h"
#include "view/view.h"

namespace pelm {
namespace {

const char* signal_text(int sig) {
    return sig == platform::SIG_TERMINATE ? "software termination signal from kill"
                                          : "interrupt (rubout)";
}

// The orderly exit: console restored, letter saved, working copy closed and removed.
[[noreturn]] void exit_in_order(int status);

// Acts on a recorded signal: prints it and unwinds the command, or ends the program.
void act_on_signal() {
    if (!platform::signal_pending()) return;
    int sig = platform::take_signal();
    if (core_state.exiting) return;
    if (sig == platform::SIG_INTERRUPT && (core_state.glob_flags & IGN_SIGS)) return;
    reset_input();
    // The console echoes nothing for Ctrl-C: after a prompt or a half-typed line the
    // message would run on from it.
    if (!core_state.output_at_line_start) print("\n");
    print(core_state.prog_name + ": " + signal_text(sig) + "\n");
    core_state.glob_flags &= ~IS_PIPE;
    // cleanup keeps a letter being composed.
    if (sig == platform::SIG_TERMINATE) exit_in_order(sig);
    if (core_state.glob_flags & DO_SHELL) {
        core_state.glob_flags &= ~IS_GETTING;
        throw interrupt_unwind_t{sig};
    }
    print("exiting\n");
    exit_in_order(sig);
}

// A recorded interrupt only sets WAS_INTR; a termination still ends the program.
void note_signal() {
    if (!platform::signal_pending()) return;
    if (core_state.exiting) {
        (void)platform::take_signal();
        return;
    }
    platform::drop_interrupt();
    if (platform::signal_pending()) {
        act_on_signal();
        return;
    }
    reset_input();
    core_state.glob_flags |= WAS_INTR;
}

[[noreturn]] void exit_in_order(int status) {
    // A second Ctrl-C or termination request must not cut the way out short: the letter
    // is still to be kept and the console put back.
    core_state.exiting = true;
    platform::set_poll_hook(nullptr);
    // Only a working copy that holds mail the folder lost is kept. IGN_SIGS says nothing
    // about that: it is also set while a letter's ~: runs a command such as exit or quit.
    bool remove_copy = !core_state.keep_tempfile;
    platform::console_cooked();
    if (core_state.glob_flags & IS_GETTING) {
        keep_letter_at_exit(status);
        core_state.glob_flags &= ~IS_GETTING;
    }
    // Once the letter is safe: a pipe left half done (the transport still running when a
    // hangup came) must not leave its file behind.
    discard_all_pipes();
    if (folder_state.tmpf) {
        // The working copy is only read again by this process; a failed close loses nothing.
        (void)folder_state.tmpf.close();
    }
    if (remove_copy && !core_state.tempfile_name.empty()) {
        if (platform::remove_file(core_state.tempfile_name) != 0) {
            int err = errno;
            if (status == 0 && err != ENOENT) sys_error(core_state.tempfile_name, err);
        }
    } else if (core_state.keep_tempfile && !core_state.tempfile_name.empty()) {
        print("Your mail is kept in " + core_state.tempfile_name + "\n");
    }
    flush_output();
    std::exit(status);
}

}  // namespace

void install_services() {
    services_t s;
    s.exit = exit_in_order;
    s.poll = act_on_signal;
    s.note = note_signal;
    s.command_help = [](const std::string& name) {
        return help_display(name, settings_state.help_path);
    };
    s.pager = do_pager;
    s.ask_yes_no = ask_yes_no;
    set_services(s);
}

}  // namespace pelm
