// The console: raw mode while the line editor or the internal pager reads, the saved
// ("cooked") mode around outside programs and on every exit path.
// Host decisions: raw mode is termios with ICANON, ECHO, ICRNL and IXON off, ISIG kept
// (Ctrl-C raises SIGINT, Ctrl-Z SIGTSTP), one byte per read. The saved mode is put back by
// console_cooked, at exit, on SIGSEGV/SIGBUS/SIGABRT/SIGFPE/SIGILL (then the signal is
// raised again) and on Ctrl-Z (raw mode comes back on SIGCONT while the program is in
// the foreground). Keys are read with read(2) one byte at a time, so nothing is read
// ahead of what the program uses and outside programs see the rest of the input.
// The window's size is asked of standard output (TIOCGWINSZ) and asked again after each
// SIGWINCH (handled with SA_RESTART, so it interrupts nothing but a wait for a key).
#pragma once

#include <optional>
#include <string_view>

namespace pelm::platform {

bool stdin_is_tty();
bool stdout_is_tty();
// Raw: no ICANON, no ECHO, no ICRNL, ISIG kept, IXON off. No-ops when stdin is no terminal.
void console_raw();
void console_cooked();
// Is the console in raw mode now?
bool console_is_raw();
// Saves the terminal's mode once at start-up and arranges that it is put back at exit,
// on fatal signals and around Ctrl-Z (SIGTSTP/SIGCONT).
void console_init();

// One key: a byte, a function key's DOS scan code alone (F1..F10 ";".."D", F11 and F12
// 0x85 and 0x86), EDIT_KEY + the scan code for a cursor or editing key (arrows, Home, End,
// Ins, Del, PgUp, PgDn), KEY_RESUMED or KEY_RESIZED. -1 at end of input.
// From a terminal: CR arrives as LF, a NUL byte (Ctrl-@) is dropped, an escape sequence
// becomes its key (translate_escape), one of no DOS key is dropped, and an ESC not
// followed within 50 ms by the rest of a sequence is ESC itself. KEY_RESUMED comes once
// after the program was stopped (Ctrl-Z) and continued in raw mode: what the screen
// showed may be gone. KEY_RESIZED comes once after the window's size changed while a key
// was awaited. From anything else the bytes come as they are.
// A poll point: a recorded signal is acted on (see signals.h) before and after waiting.
int read_key();
// Drops what was typed ahead and not read yet, at a terminal only: redirected input is a
// script whose every line counts.
void discard_typeahead();

// The scan code for the bytes seq that followed an ESC from a Linux terminal, both the
// CSI ("[A", "[1;5A", "[3~", "[15~", "[[A" of the Linux console) and the SS3 ("OP")
// forms; modifiers are ignored (Ctrl-Up is Up). *complete is false when seq is the start
// of a sequence that needs more bytes (the result is then 0). Otherwise *complete is true
// and the result is the scan code, 0 for a complete sequence of no DOS key, or -1 when seq
// starts no escape sequence (ESC is then a key of its own, and so are the bytes of seq).
int translate_escape(std::string_view seq, bool* complete);

// The terminal window of standard output, or none when that is no terminal (or says 0).
struct window_t {
    int rows = 0;
    int cols = 0;
};
std::optional<window_t> window_size();

// read_key's values beyond the bytes.
inline constexpr int EDIT_KEY = 0x100;
inline constexpr int KEY_RESUMED = 0x200;
inline constexpr int KEY_RESIZED = 0x201;

// DOS scan codes of the extended keys.
inline constexpr int KEY_UP = 0x48, KEY_DOWN = 0x50, KEY_LEFT = 0x4B, KEY_RIGHT = 0x4D,
                     KEY_HOME = 0x47, KEY_END = 0x4F, KEY_PGUP = 0x49, KEY_PGDN = 0x51,
                     KEY_INS = 0x52, KEY_DEL = 0x53, KEY_F1 = 0x3B, KEY_F10 = 0x44,
                     KEY_F11 = 0x85, KEY_F12 = 0x86;

// Whether a scan code is a cursor or editing key (delivered as EDIT_KEY + the code).
bool is_editing_scan_code(int code);

}  // namespace pelm::platform
