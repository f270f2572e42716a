#include "view/pager.h"

#include <algorithm>
#include <cerrno>

#include "base/base.h"
#include "dos/dos.h"
#include "platform/console.h"
#include "settings/settings.h"
#include "term/term.h"

namespace pelm {

pager_state_t pager_state;

namespace {

constexpr std::int64_t SCREEN_COLUMNS = 80;
constexpr int CTRL_D = 4;
// What /bin/sh answers for a command it cannot find or cannot execute.
constexpr int SH_NOT_FOUND = 127;
constexpr int SH_NOT_EXECUTABLE = 126;

bool echo_on() { return (core_state.glob_flags & ECHO_FLAG) != 0; }

// Echo mode keeps the console as it is; only the line editor's own mode is switched.
void raw_mode() {
    if (!echo_on()) platform::console_raw();
}
void cooked_mode() {
    if (!echo_on()) platform::console_cooked();
}

void start_internal() {
    pager_state_t& ps = pager_state;
    ps.echo_was_set = echo_on();
    if (ps.echo_was_set) {
        core_state.glob_flags &= ~ECHO_FLAG;
        raw_mode();
    }
}

// False when the pipe cannot be opened (reported); the internal pager then shows the text.
bool start_external(std::string_view command) {
    pager_state_t& ps = pager_state;
    cooked_mode();
    std::FILE* f = open_pipe(command, "w");
    if (!f) {
        sys_error(command);
        raw_mode();
        return false;
    }
    ps.echo_was_set = false;
    ps.external = true;
    ps.pipe = f;
    ps.command = std::string(command);
    return true;
}

bool accepted_key(int key) {
    return key == CTRL_D || key == ' ' || key == '\t' || key == '\n' || key == '\r' ||
           key == 'q' || key == 'Q' || key == 'd' || key == 'D';
}

// -1 when the user quit.
int act_on_key(int key) {
    pager_state_t& ps = pager_state;
    int crt = settings_state.crt;
    if (key == '\n' || key == '\r') {
        --ps.line_count;
    } else if (key < 0 || key == 'd' || key == 'D' || key == CTRL_D) {
        // Keys typed ahead while the screen filled are not meant for the next screen.
        reset_input();
        platform::discard_typeahead();
        ps.line_count = (crt - 1) / 2;
    } else if (key == 'q' || key == 'Q') {
        ps.quit = true;
        return -1;
    } else {
        ps.line_count = 1;
    }
    return 0;
}

int internal_write(std::string_view text) {
    pager_state_t& ps = pager_state;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        bool ends_line = nl != std::string_view::npos;
        std::size_t len = ends_line ? nl + 1 : text.size();
        std::string_view piece = text.substr(0, len);
        text.remove_prefix(len);
        ps.char_count += static_cast<std::int64_t>(len);
        if (ends_line) {
            // A long line wraps on the screen and takes that many more lines.
            if (ps.char_count > SCREEN_COLUMNS) ps.line_count += ps.char_count / SCREEN_COLUMNS;
            ps.char_count = 0;
        }
        print(piece);
        if (!ends_line) continue;
        if (++ps.line_count >= settings_state.crt && act_on_key(more_prompt()) == -1) return -1;
    }
    return 0;
}

int external_write(std::string_view text) {
    // A write error stays in the stream and makes close_pipe fail, which the end reports.
    std::fwrite(text.data(), 1, text.size(), pager_state.pipe);
    return 0;
}

void begin(std::optional<std::string_view> command) {
    pager_state_t& ps = pager_state;
    if (ps.depth++ > 0) return;
    ps.external = false;
    ps.pipe = nullptr;
    ps.command.clear();
    ps.line_count = 0;
    ps.char_count = 0;
    ps.quit = false;
    ps.ign_sigs_was_set = (core_state.glob_flags & IGN_SIGS) != 0;
    core_state.glob_flags |= IGN_SIGS;
    if (!command || !start_external(*command)) start_internal();
}

// Runs the outside pager. False when it did not run (reported).
bool finish_external() {
    pager_state_t& ps = pager_state;
    int status = -1;
    int r = close_pipe(ps.pipe, &status);
    ps.pipe = nullptr;
    ps.external = false;
    if (r == -1) {
        sys_error(ps.command);
        return false;
    }
    if (status < 0) return false;  // system() has reported it
    if (status == SH_NOT_FOUND) {
        sys_error(ps.command, ENOENT);
        return false;
    }
    if (status == SH_NOT_EXECUTABLE) {
        sys_error(ps.command, EACCES);
        return false;
    }
    return true;
}

// -1 when the outside pager could not run.
int end() {
    pager_state_t& ps = pager_state;
    if (ps.depth == 0 || --ps.depth > 0) return 0;
    int result = ps.external && !finish_external() ? -1 : 0;
    if (ps.echo_was_set) {
        cooked_mode();
        core_state.glob_flags |= ECHO_FLAG;
    } else {
        raw_mode();
    }
    flush_output();
    ps.command.clear();
    if (!ps.ign_sigs_was_set) core_state.glob_flags &= ~IGN_SIGS;
    return result;
}

}  // namespace

int do_pager(std::optional<std::string_view> text, int start) {
    pager_state_t& ps = pager_state;
    if (start) {
        begin(text);
        return 0;
    }
    if (!text) return end();
    if (ps.depth == 0) {
        print(*text);
        return 0;
    }
    if (ps.quit) return -1;
    return ps.external ? external_write(*text) : internal_write(*text);
}

int more_prompt(std::string_view prompt) {
    print(prompt);
    flush_output();
    int key;
    for (;;) {
        key = platform::read_key();
        if (key < 0 || accepted_key(key)) break;
        print_err("\a");
    }
    // The console delivers whole lines in echo mode: the rest of this one is not a key.
    if (echo_on() && key >= 0 && key != '\n' && key != '\r') {
        int k;
        do {
            k = platform::read_key();
        } while (k >= 0 && k != '\n');
    }
    print("\r" + std::string(std::max<std::size_t>(prompt.size(), 1), ' ') + "\r");
    flush_output();
    return key;
}

}  // namespace pelm
