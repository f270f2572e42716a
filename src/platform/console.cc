#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/signals.h"

namespace pelm::platform {
namespace {

constexpr int ESC = 27;
constexpr int ESCAPE_WAIT_MS = 50;
// Longer parameter strings are no key; the sequence is dropped once it reaches this.
constexpr std::size_t MAX_SEQUENCE = 16;
constexpr int END_OF_INPUT = -1;
constexpr int TIMED_OUT = -2;

// The signal handlers read saved, raw and raw_on; saved and raw are written once, before
// the handlers are installed.
struct console_state_t {
    bool initialised = false;      // console_init ran
    bool have_saved = false;       // saved holds the terminal's start-up mode
    termios saved{};               // the cooked mode
    termios raw{};                 // the raw mode made from it
    volatile std::sig_atomic_t raw_on = 0;  // the terminal is (meant to be) in raw mode
    volatile std::sig_atomic_t resumed = 0;  // continued after a stop, not yet reported
    volatile std::sig_atomic_t resized = 1;  // the window must be asked for its size
    volatile std::sig_atomic_t resize_seen = 0;  // a resize not yet reported as a key
    window_t window{};             // its size when last asked; rows 0: no terminal
    int stdout_tty = -1;           // whether descriptor 1 is a terminal, once asked
    std::string unread;            // bytes read after an ESC that were no sequence
};

console_state_t console_state;

// Async-signal-safe: tcsetattr only. The two modes differ in input flags alone, so there
// is no output to wait for (TCSADRAIN could hang on a terminal that reads nothing).
void set_mode(const termios& mode) {
    while (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0 && errno == EINTR) {
    }
}

termios make_raw(termios t) {
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

void restore_at_exit() { console_cooked(); }

void on_fatal_signal(int sig) {
    if (console_state.raw_on) set_mode(console_state.saved);
    console_state.raw_on = 0;
    // SA_RESETHAND put the default action back; SA_NODEFER lets it act at once.
    raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

void on_continue(int) {
    int keep_errno = errno;
    // In the background (after "bg") tcsetattr would stop the program again; raw mode
    // comes back with the SIGCONT of the next "fg".
    if (console_state.raw_on && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
        set_mode(console_state.raw);
        console_state.resumed = 1;
    }
    errno = keep_errno;
}

void on_window_change(int) {
    console_state.resized = 1;
    console_state.resize_seen = 1;
}

void on_stop_signal(int) {
    int keep_errno = errno;
    if (console_state.raw_on) set_mode(console_state.saved);
    install(SIGTSTP, SIG_DFL, 0);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    // Continued, or never stopped: the kernel discards the stop of an orphaned process
    // group, and then no SIGCONT comes to put raw mode back.
    install(SIGTSTP, on_stop_signal, SA_RESTART);
    on_continue(SIGCONT);
    errno = keep_errno;
}

bool ignored(int sig) {
    struct sigaction old {};
    return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

void install_handlers() {
    install(SIGWINCH, on_window_change, SA_RESTART);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        install(sig, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
    // A shell without job control starts us with SIGTSTP ignored; keep it so.
    if (!ignored(SIGTSTP)) install(SIGTSTP, on_stop_signal, SA_RESTART);
    install(SIGCONT, on_continue, SA_RESTART);
}

enum class wait_t { input, timed_out, event };

// Waits up to timeout_ms (forever when negative) for input. poll() is never restarted
// after a signal handler, so a continue after Ctrl-Z or a resize ends a wait for a key.
wait_t wait_for_input(int timeout_ms) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        int n = ::poll(&p, 1, timeout_ms);
        if (n > 0) return wait_t::input;
        if (n == 0) return wait_t::timed_out;
        if (errno != EINTR) return wait_t::input;  // let read() report the error
        platform::poll();
        if (timeout_ms < 0 && (console_state.resumed || console_state.resize_seen))
            return wait_t::event;
    }
}

// One byte: END_OF_INPUT at end of input or on a read error, TIMED_OUT when timeout_ms
// is not negative and nothing came in that time.
int next_byte(int timeout_ms) {
    if (!console_state.unread.empty()) {
        unsigned char c = static_cast<unsigned char>(console_state.unread.front());
        console_state.unread.erase(0, 1);
        return c;
    }
    if (timeout_ms >= 0 && wait_for_input(timeout_ms) == wait_t::timed_out) return TIMED_OUT;
    for (;;) {
        unsigned char c;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n == 0) return END_OF_INPUT;
        if (errno == EINTR) {
            platform::poll();
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            (void)wait_for_input(-1);
        } else {
            platform::poll();
            return END_OF_INPUT;
        }
    }
}

// After an ESC: the key, 0 for a sequence of no DOS key, or ESC when none follows.
int read_escape() {
    std::string seq;
    for (;;) {
        bool complete = false;
        int code = translate_escape(seq, &complete);
        if (complete && code > 0 && is_editing_scan_code(code)) return EDIT_KEY + code;
        if (complete && code >= 0) return code;
        if (complete) break;
        int c = next_byte(ESCAPE_WAIT_MS);
        if (c < 0) break;
        seq += static_cast<char>(c);
    }
    // The bytes after a lone ESC are keys of their own, read again from the start.
    console_state.unread.insert(0, seq);
    return ESC;
}

// KEY_RESUMED once after a continue in raw mode, KEY_RESIZED once after a resize (each
// may come while the key is awaited); 0 when a byte is there to read.
int window_event() {
    if (!console_state.resumed && !console_state.resize_seen && console_state.unread.empty())
        (void)wait_for_input(-1);
    if (console_state.resumed) {
        console_state.resumed = 0;
        return KEY_RESUMED;
    }
    if (console_state.resize_seen) {
        console_state.resize_seen = 0;
        return KEY_RESIZED;
    }
    return 0;
}

int read_terminal_key() {
    for (;;) {
        if (int event = window_event()) return event;
        int c = next_byte(-1);
        if (c == END_OF_INPUT) return -1;
        if (c == 0) continue;
        if (c == '\r') return '\n';
        if (c != ESC) return c;
        int key = read_escape();
        if (key != 0) return key;
    }
}

bool is_param(char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final(char c) { return c >= 0x40 && c <= 0x7E; }

// A letter final byte of CSI or SS3.
int letter_key(char final) {
    switch (final) {
    case 'A': return KEY_UP;
    case 'B': return KEY_DOWN;
    case 'C': return KEY_RIGHT;
    case 'D': return KEY_LEFT;
    case 'H': return KEY_HOME;
    case 'F': return KEY_END;
    case 'P': return KEY_F1;
    case 'Q': return KEY_F1 + 1;
    case 'R': return KEY_F1 + 2;
    case 'S': return KEY_F1 + 3;
    default: return 0;
    }
}

// The key of "ESC [ n ~" (any modifiers after ";" ignored).
int tilde_key(std::string_view params) {
    int n = 0;
    for (char c : params) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > 999) return 0;
    }
    switch (n) {
    case 1: case 7: return KEY_HOME;
    case 2: return KEY_INS;
    case 3: return KEY_DEL;
    case 4: case 8: return KEY_END;
    case 5: return KEY_PGUP;
    case 6: return KEY_PGDN;
    case 11: case 12: case 13: case 14: case 15: return KEY_F1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return KEY_F1 + 5 + (n - 17);
    case 23: return KEY_F11;
    case 24: return KEY_F12;
    default: return 0;
    }
}

// seq after "ESC [" or "ESC O" (from is where the parameters start).
int control_sequence(std::string_view seq, std::size_t from, bool csi, bool* complete) {
    std::size_t i = from;
    while (i < seq.size() && is_param(seq[i])) ++i;
    while (i < seq.size() && is_intermediate(seq[i])) ++i;
    *complete = true;
    if (i == seq.size()) {
        *complete = seq.size() >= MAX_SEQUENCE;
        return 0;
    }
    if (!is_final(seq[i])) return -1;
    if (i + 1 != seq.size()) return -1;  // bytes after the final belong to no sequence
    if (csi && seq[i] == '~') return tilde_key(seq.substr(from, i - from));
    return letter_key(seq[i]);
}

}  // namespace

bool stdin_is_tty() { return isatty(STDIN_FILENO) == 1; }
bool stdout_is_tty() { return isatty(STDOUT_FILENO) == 1; }

void console_init() {
    if (console_state.initialised) return;
    console_state.initialised = true;
    if (!stdin_is_tty() || tcgetattr(STDIN_FILENO, &console_state.saved) != 0) return;
    console_state.raw = make_raw(console_state.saved);
    console_state.have_saved = true;
    std::atexit(restore_at_exit);
    install_handlers();
}

void console_raw() {
    console_init();
    if (!console_state.have_saved) return;
    set_mode(console_state.raw);
    console_state.raw_on = 1;
}

void console_cooked() {
    if (!console_state.raw_on) return;
    console_state.raw_on = 0;
    set_mode(console_state.saved);
}

bool console_is_raw() { return console_state.raw_on != 0; }

bool is_editing_scan_code(int code) {
    switch (code) {
    case KEY_UP: case KEY_DOWN: case KEY_LEFT: case KEY_RIGHT: case KEY_HOME: case KEY_END:
    case KEY_PGUP: case KEY_PGDN: case KEY_INS: case KEY_DEL:
        return true;
    default:
        return false;
    }
}

std::optional<window_t> window_size() {
    console_state_t& cs = console_state;
    // The program never moves descriptor 1: output that is no terminal stays none, and
    // a listing need not ask again for every line.
    if (cs.stdout_tty < 0) cs.stdout_tty = isatty(STDOUT_FILENO) == 1;
    if (cs.resized && cs.stdout_tty == 0) cs.window = {};
    if (cs.resized && cs.stdout_tty == 1) {
        cs.resized = 0;
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 &&
            ws.ws_row > 0 && ws.ws_col > 0)
            cs.window = {ws.ws_row, ws.ws_col};
        else
            cs.window = {};
        // Without the handler no signal says when to ask again.
        if (!cs.have_saved) cs.resized = 1;
    }
    if (cs.window.rows == 0) return std::nullopt;
    return cs.window;
}

int read_key() {
    platform::poll();
    int key = stdin_is_tty() ? read_terminal_key() : next_byte(-1);
    platform::poll();
    return key;
}

void discard_typeahead() {
    if (!stdin_is_tty()) return;
    console_state.unread.clear();
    (void)::tcflush(STDIN_FILENO, TCIFLUSH);
}

int translate_escape(std::string_view seq, bool* complete) {
    *complete = false;
    if (seq.empty()) return 0;
    if (seq[0] != '[' && seq[0] != 'O') {
        *complete = true;
        return -1;
    }
    if (seq.size() == 1) return 0;
    bool csi = seq[0] == '[';
    // The Linux console's F1..F5: "ESC [ [ A" .. "ESC [ [ E".
    if (csi && seq[1] == '[') {
        if (seq.size() == 2) return 0;
        *complete = true;
        if (seq.size() != 3 || !is_final(seq[2])) return -1;
        return seq[2] >= 'A' && seq[2] <= 'E' ? KEY_F1 + (seq[2] - 'A') : 0;
    }
    return control_sequence(seq, 1, csi, complete);
}

}  // namespace pelm::platform
