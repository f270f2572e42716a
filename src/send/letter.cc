#include "send/letter.h"

#include <cerrno>

#include "base/base.h"
#include "platform/platform.h"
#include "send/delivery.h"
#include "settings/settings.h"
#include "term/term.h"
#include "text/text.h"

namespace pelm {

send_state_t send_state;

namespace {

// Acts on a recorded signal while a letter is composed.
void letter_interrupt() {
    if (!platform::signal_pending()) return;
    std::uint32_t& flags = core_state.glob_flags;
    // Dropping the interrupt may leave another signal pending, such as a termination, which is
    // still handled.
    if (flags & IGN_SIGS) {
        platform::drop_interrupt();
        if (!platform::signal_pending()) return;
    }
    int sig = platform::take_signal();
    if (sig == platform::SIG_TERMINATE) {
        print(core_state.prog_name + ": software termination signal from kill\n");
        keep_letter_at_exit(sig);
        cleanup(sig);
    }
    reset_input();
    // The first interrupt while reading raises the count from 0 to 1 and restarts the input; the
    // next one finds 1 and aborts. Without IS_GETTING even the first aborts.
    if (send_state.interrupt_count == 0 && (flags & IS_GETTING)) {
        send_state.interrupt_count = 1;
        print("\n** interrupt -- one more to kill letter **\n");
        throw letter_restart_t{};
    }
    rm_edfile(rm_mode::abort, sig);
}

}  // namespace

void limit_text(std::string* text, std::size_t max) {
    if (text->size() > max) text->resize(max);
}

bool filled_line(std::string_view line) { return line.size() >= MAXLINELEN; }

bool take_typed_list(std::string* list, std::string typed) {
    if (filled_line(typed)) {
        print("address length too long.\n");
        return false;
    }
    fix_up_addr(&typed);
    *list = std::move(typed);
    return true;
}

std::string letter_dir() {
    for (const char* name : {"tmpdir", "home"})
        if (std::optional<std::string> v = get_var(name); v && !v->empty()) return *v;
    return platform::temp_dir();
}

bool create_letter_file(const std::string& dir) {
    std::string path = dir + "/ed_pelm.tmp";
    platform::file_t f = platform::create_exclusive(path, "w+");
    if (!f && errno == EEXIST) {
        // Someone's file (maybe another session's letter) holds the name: keep it and
        // use a unique name instead of writing through whatever is there.
        path = dir + "/ed_XXXXXX.tmp";
        f = platform::make_temp(path, 4, "w+");
    }
    if (!f) return false;
    send_state.letter_file = path;
    send_state.letter_fp = std::move(f);
    return true;
}

// If this fails, letter_file still names the letter, so dead_letter can try to open it again.
bool reopen_letter() {
    send_state.letter_fp = platform::open_stream(send_state.letter_file, "r+");
    return static_cast<bool>(send_state.letter_fp);
}

void install_letter_handlers() {
    // Only the first call saves the hook; a repeated one would save letter_interrupt itself, and
    // restoring would then leave it installed.
    if (!send_state.handlers_saved) {
        send_state.saved_hook = platform::poll_hook();
        send_state.handlers_saved = true;
    }
    platform::set_poll_hook(letter_interrupt);
}

void restore_letter_handlers() {
    if (!send_state.handlers_saved) return;
    platform::set_poll_hook(send_state.saved_hook);
    send_state.handlers_saved = false;
}

}  // namespace pelm
