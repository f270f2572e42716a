// What the layers above do for the layers below them: the orderly exit, the poll point,
// a command's "-?" help, paged output and the console's yes-or-no question. Each is called
// through here so that any layer can use it without including the layer that does it;
// core installs the real ones (install_services) before anything else runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelm {

// The routines that stand behind the calls below. One left out (nullptr) falls back to
// the plain behaviour its call names.
struct services_t {
    void (*exit)(int status) = nullptr;  // the orderly exit; must not return
    void (*poll)() = nullptr;            // check_signals
    void (*note)() = nullptr;            // note_interrupt
    int (*command_help)(const std::string& name) = nullptr;
    int (*pager)(std::optional<std::string_view> text, int start) = nullptr;
    bool (*ask_yes_no)(const char* question) = nullptr;
};
void set_services(const services_t& services);

// Shows the "-?" help of a command from the current help file. Every handler's first
// step. 0 when none is installed.
int cmd_help_for(const std::string& name);

// The orderly exit: console restored, letter saved, working copy closed and removed.
// Without one installed: output flushed, then exit with status.
[[noreturn]] void cleanup(int status);

// Thrown at poll points when an interrupt abandons the running command; caught by
// exec_argv (the command returns -1) and by main_loop (next cycle).
struct interrupt_unwind_t {
    int sig;
};
// Poll point: acts on a recorded signal (prints it and throws interrupt_unwind_t, or ends
// the program on termination). Returns when nothing is pending or it is ignored.
void check_signals();

// The poll hook of long listings and waits: a recorded interrupt only sets WAS_INTR (the
// operation stops at its next poll); a termination still ends the program.
void note_interrupt();
// Installs note_interrupt (and the signal layer's note mode) for its lifetime, clearing
// WAS_INTR on the way in; puts the earlier hook and mode back on the way out.
class interrupt_note_guard_t {
public:
    interrupt_note_guard_t();
    ~interrupt_note_guard_t();
    interrupt_note_guard_t(const interrupt_note_guard_t&) = delete;
    interrupt_note_guard_t& operator=(const interrupt_note_guard_t&) = delete;

private:
    void (*saved_hook_)();
    bool saved_note_;
};

// Paged output, for listings and help texts: the pager of message viewing, started before
// the first line and ended after the last. do_page(nullopt, 1) starts it, do_page(text, 0)
// writes (-1 when the user quit and the caller should stop sending), do_page(nullopt, 0)
// ends it. Without a pager installed the text is printed as it comes.
int do_page(std::optional<std::string_view> text, int start);
inline void pager_start() { (void)do_page(std::nullopt, 1); }
inline int pager_text(std::string_view text) { return do_page(text, 0); }
inline void pager_end() { (void)do_page(std::nullopt, 0); }

// Asks question at the console; true for yes. No when none is installed.
bool confirm(const char* question);

}  // namespace pelm
