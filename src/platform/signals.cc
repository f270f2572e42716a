#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <ctime>

namespace pelm::platform {
namespace {

// The handler reads word and ignore_bit, which are written before it is installed.
struct signals_state_t {
    const volatile std::uint32_t* word = nullptr;  // the watched state word
    std::uint32_t ignore_bit = 0;                   // SIGINT is dropped while it is set
    volatile std::sig_atomic_t recorded = 0;        // SIG_INTERRUPT, SIG_TERMINATE or 0
    poll_hook_t hook = nullptr;                     // acts on a recorded signal
    volatile std::sig_atomic_t note = 0;            // SIGINT recorded despite ignore_bit
    bool installed = false;                         // signals_install ran before
    bool sigint_ignored = false;                    // SIGINT was ignored at start-up
    bool sighup_ignored = false;                    // SIGHUP was ignored at start-up
    bool sigquit_ignored = false;                   // SIGQUIT was ignored at start-up
};

signals_state_t signals_state;

void on_signal(int sig) {
    if (sig != SIGINT) {
        signals_state.recorded = SIG_TERMINATE;
        return;
    }
    if (!signals_state.note && signals_state.word &&
        (*signals_state.word & signals_state.ignore_bit))
        return;
    if (signals_state.recorded == 0) signals_state.recorded = SIG_INTERRUPT;
}

sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGQUIT);
    return set;
}

// Blocks the handled signals for its lifetime, so a read and a clear of the record are one
// step.
class signals_blocked_t {
public:
    signals_blocked_t() {
        sigset_t set = handled_signals();
        sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~signals_blocked_t() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    signals_blocked_t(const signals_blocked_t&) = delete;
    signals_blocked_t& operator=(const signals_blocked_t&) = delete;

private:
    sigset_t old_;
};

void set_action(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_mask = handled_signals();
    sa.sa_flags = 0;
    sigaction(sig, &sa, nullptr);
}

// A program started in the background by a shell without job control, or under nohup,
// finds SIGINT or SIGHUP ignored and keeps it so.
bool ignored(int sig) {
    struct sigaction old {};
    return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

}  // namespace

void signals_install(const volatile std::uint32_t* word, std::uint32_t ignore_bit) {
    signals_state.word = word;
    signals_state.ignore_bit = ignore_bit;
    if (!signals_state.installed) {
        signals_state.sigint_ignored = ignored(SIGINT);
        signals_state.sighup_ignored = ignored(SIGHUP);
        signals_state.sigquit_ignored = ignored(SIGQUIT);
        signals_state.installed = true;
    }
    if (!signals_state.sigint_ignored) set_action(SIGINT, on_signal);
    set_action(SIGTERM, on_signal);
    if (!signals_state.sighup_ignored) set_action(SIGHUP, on_signal);
    // Ctrl-\ at the raw console would otherwise kill the program with the console raw.
    if (!signals_state.sigquit_ignored) set_action(SIGQUIT, on_signal);
    set_action(SIGPIPE, SIG_IGN);
    set_action(SIGXFSZ, SIG_IGN);
}

int take_signal() {
    signals_blocked_t blocked;
    int sig = signals_state.recorded;
    signals_state.recorded = 0;
    return sig;
}

bool signal_pending() { return signals_state.recorded != 0; }

void drop_interrupt() {
    signals_blocked_t blocked;
    if (signals_state.recorded == SIG_INTERRUPT) signals_state.recorded = 0;
}

void set_poll_hook(poll_hook_t hook) { signals_state.hook = hook; }

poll_hook_t poll_hook() { return signals_state.hook; }

void set_interrupt_note(bool on) { signals_state.note = on ? 1 : 0; }

bool interrupt_note() { return signals_state.note != 0; }

void poll() {
    if (signals_state.recorded != 0 && signals_state.hook) signals_state.hook();
}

void sleep_seconds(unsigned seconds) {
    poll();
    timespec left{static_cast<std::time_t>(seconds), 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) poll();
}

}  // namespace pelm::platform
