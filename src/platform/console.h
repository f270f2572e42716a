// The console: raw mode while the line editor or the internal pager reads, the saved
// ("cooked") mode around outside programs and on every exit path.
#pragma once

namespace pelm::platform {

bool stdin_is_tty();
bool stdout_is_tty();
// Raw: no ICANON, no ECHO, no ICRNL, ISIG kept, IXON off. No-ops when stdin is no terminal.
void console_raw();
void console_cooked();
// Saves the terminal's mode once at start-up and arranges that it is put back at exit,
// on fatal signals and around Ctrl-Z (SIGTSTP/SIGCONT).
void console_init();

// One key: a byte, or for an extended key the DOS scan code alone. -1 at end of input.
// A poll point: a recorded signal is acted on (see signals.h) before and after waiting.
int read_key();

// Pushes back bytes that read_key returns before reading the terminal again.
}  // namespace pelm::platform
