#include "base/services.h"

#include <cstdlib>

#include "base/base.h"
#include "platform/signals.h"

namespace pelm {
namespace {

services_t installed;

}  // namespace

void set_services(const services_t& services) { installed = services; }

int cmd_help_for(const std::string& name) {
    return installed.command_help ? installed.command_help(name) : 0;
}

void cleanup(int status) {
    if (installed.exit) installed.exit(status);
    flush_output();
    std::exit(status);
}

void check_signals() {
    if (installed.poll) installed.poll();
}

void note_interrupt() {
    if (installed.note) installed.note();
}

interrupt_note_guard_t::interrupt_note_guard_t()
    : saved_hook_(platform::poll_hook()), saved_note_(platform::interrupt_note()) {
    core_state.glob_flags &= ~WAS_INTR;
    platform::set_poll_hook(note_interrupt);
    platform::set_interrupt_note(true);
}

interrupt_note_guard_t::~interrupt_note_guard_t() {
    platform::set_interrupt_note(saved_note_);
    platform::set_poll_hook(saved_hook_);
}

int do_page(std::optional<std::string_view> text, int start) {
    if (installed.pager) return installed.pager(text, start);
    if (text) print(*text);
    return 0;
}

bool confirm(const char* question) {
    return installed.ask_yes_no ? installed.ask_yes_no(question) : false;
}

}  // namespace pelm
