// Signals. The handler only records: SIGINT is dropped while the watched ignore bit is
// set; SIGTERM, SIGHUP and SIGQUIT (Ctrl-\) are recorded as termination. Poll points call
// the poll hook, which the program sets to act on a recorded signal (and may throw).
// Host decisions: sigaction without SA_RESTART, so a blocked read or wait returns EINTR
// and reaches a poll point; the four signals are blocked while one is handled. A
// termination is never overwritten by a later interrupt. SIGINT, SIGHUP or SIGQUIT found
// ignored at the first install (background start without job control, nohup) stay
// ignored. SIGPIPE and SIGXFSZ are ignored, so such writes fail with EPIPE or EFBIG;
// programs the layer starts get the default actions back.
#pragma once

#include <cstdint>

namespace pelm::platform {

inline constexpr int SIG_INTERRUPT = 2;
inline constexpr int SIG_TERMINATE = 15;

// Installs the handlers (no SA_RESTART) and ignores SIGPIPE and SIGXFSZ. The handler
// drops SIGINT while (*word & ignore_bit) is set.
void signals_install(const volatile std::uint32_t* word, std::uint32_t ignore_bit);
// The recorded signal (SIG_INTERRUPT or SIG_TERMINATE), cleared by the call; 0 for none.
int take_signal();
// Is a signal recorded (without clearing it)?
bool signal_pending();
// Drops a recorded interrupt (not a termination).
void drop_interrupt();

using poll_hook_t = void (*)();
void set_poll_hook(poll_hook_t hook);
poll_hook_t poll_hook();
// While note mode is on, SIGINT is recorded even while the ignore bit is set: a long
// listing (which runs with interrupts otherwise ignored, inside the pager) still learns
// of Ctrl-C and stops at its next poll.
void set_interrupt_note(bool on);
bool interrupt_note();
// Calls the poll hook when a signal is recorded. Blocking calls of this layer call it.
void poll();

// Sleeps the given seconds; a poll point.
void sleep_seconds(unsigned seconds);

}  // namespace pelm::platform
