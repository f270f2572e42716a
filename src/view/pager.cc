#include "view/pager.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/base.h"
#include "pipe/pipe.h"
#include "platform/console.h"
#include "settings/settings.h"
#include "term/term.h"
#include "text/text.h"

namespace pelm {

pager_state_t pager_state;

namespace {

constexpr std::int64_t SCREEN_COLUMNS = 80;  // without a terminal window
constexpr int CTRL_D = 4;
constexpr std::size_t MAX_PATTERN = 255;
// What "b" can go back over: the last lines shown, up to so many and so much text.
constexpr std::size_t MAX_KEPT_LINES = 1000;
constexpr std::size_t MAX_KEPT_BYTES = 1 << 20;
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
           key == 'q' || key == 'Q' || key == 'd' || key == 'D' ||
           ((key == '/' || key == 'b' || key == 'B') && platform::stdin_is_tty());
}

std::int64_t screen_columns() {
    std::optional<platform::window_t> window = platform::window_size();
    return window ? window->cols : SCREEN_COLUMNS;
}

std::int64_t lines_shown() {
    const pager_state_t& ps = pager_state;
    return ps.kept_first + static_cast<std::int64_t>(ps.kept.size());
}

void keep_line(std::string line) {
    pager_state_t& ps = pager_state;
    ps.kept_bytes += line.size();
    ps.kept.push_back(std::move(line));
    while (ps.kept.size() > MAX_KEPT_LINES || (ps.kept.size() > 1 && ps.kept_bytes > MAX_KEPT_BYTES)) {
        ps.kept_bytes -= ps.kept.front().size();
        ps.kept.pop_front();
        ++ps.kept_first;
    }
}

// Shows kept lines [from, to) again.
void show_kept(std::int64_t from, std::int64_t to) {
    const pager_state_t& ps = pager_state;
    for (std::int64_t i = from; i < to; ++i)
        print(ps.kept[static_cast<std::size_t>(i - ps.kept_first)]);
}

// The screen rows kept line i takes, counted as the pager counts them.
std::int64_t rows_of(std::int64_t i, std::int64_t columns) {
    const pager_state_t& ps = pager_state;
    auto size = static_cast<std::int64_t>(
        text_cells(ps.kept[static_cast<std::size_t>(i - ps.kept_first)]));
    return 1 + (size > columns ? size / columns : 0);
}

// Where the kept lines before end that fill at most rows screen rows begin (one line at
// least, when there is one).
std::int64_t rows_before(std::int64_t end, std::int64_t rows, std::int64_t columns) {
    std::int64_t start = end;
    while (start > pager_state.kept_first) {
        rows -= rows_of(start - 1, columns);
        if (rows < 0 && start != end) break;
        --start;
    }
    return start;
}

// Where the kept lines from start that fill at most rows screen rows end.
std::int64_t rows_after(std::int64_t start, std::int64_t rows, std::int64_t columns) {
    std::int64_t end = start;
    while (end < lines_shown()) {
        rows -= rows_of(end, columns);
        if (rows < 0 && end != start) break;
        ++end;
    }
    return end;
}

// "b": pages back over the kept lines and forward again; returns the key that goes on
// with the text once the screen shows its last lines again (or q, or "/"). A screen
// shows crt rows; a page back or forward moves by one less.
int browse_back(int key) {
    const std::int64_t columns = screen_columns();
    const std::int64_t screen = std::max(settings_state.crt, 1);
    const std::int64_t page = std::max(screen - 1, std::int64_t{1});
    const std::int64_t shown = lines_shown();
    const std::int64_t first_end = rows_after(pager_state.kept_first, screen, columns);
    std::int64_t end = shown;  // the screen shows the lines before end
    for (;; key = more_prompt()) {
        if (key < 0 || key == 'q' || key == 'Q' || key == '/') return key;
        if (key == 'b' || key == 'B') {
            std::int64_t back = std::max(rows_before(end, page, columns), first_end);
            if (back >= end) {
                print_err("\a");
                continue;
            }
            end = back;
            show_kept(rows_before(end, screen, columns), end);
            continue;
        }
        if (end == shown) return key;
        std::int64_t rows = key == '\n' || key == '\r'                  ? 1
                            : key == 'd' || key == 'D' || key == CTRL_D ? page / 2
                                                                        : page;
        std::int64_t to = rows_after(end, std::max<std::int64_t>(rows, 1), columns);
        show_kept(end, to);
        end = to;
    }
}

// "/": reads an expression (empty: the last one again) and starts skipping to the next
// line it matches.
void start_search() {
    pager_state_t& ps = pager_state;
    print("/");
    std::string pattern;
    if (edit_line(pattern, MAX_PATTERN) < 0) return;
    if (!pattern.empty()) {
        auto compiled = ps.search.compile(pattern);
        if (compiled == platform::ere_compile_t::too_complex) {
            print("/" + pattern + ": expression too complex\n");
            return;
        }
        if (compiled != platform::ere_compile_t::ok) {
            print("/" + pattern + ": not a regular expression\n");
            return;
        }
    }
    ps.skipping = static_cast<bool>(ps.search);
}

// The terminal's cursor keys: Down and Enter show a line more, PgDn and the blank a
// screen, PgUp and b go back one.
int key_of_terminal(int key) {
    if (key == platform::EDIT_KEY + platform::KEY_DOWN) return '\n';
    if (key == platform::EDIT_KEY + platform::KEY_PGDN) return ' ';
    if (key == platform::EDIT_KEY + platform::KEY_PGUP) return 'b';
    return key;
}

// -1 when the user quit.
int act_on_key(int key) {
    pager_state_t& ps = pager_state;
    // A window resized while the prompt waited pages by its new size from here on.
    follow_window();
    if (key == 'b' || key == 'B') key = browse_back(key);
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
    } else if (key == '/') {
        start_search();
        ps.line_count = 1;
    } else {
        ps.line_count = 1;
    }
    return 0;
}

// Shows a piece of text (the end of a line, or a part of one) and counts the screen lines
// it takes; -1 when the user quit at the prompt that a full screen brings.
int show_piece(std::string_view piece, bool ends_line, std::int64_t columns) {
    pager_state_t& ps = pager_state;
    // Wide characters take two cells of the row, combining ones none.
    ps.char_count += static_cast<std::int64_t>(text_cells(piece));
    if (ends_line) {
        // A long line wraps on the screen and takes that many more lines.
        if (ps.char_count > columns) ps.line_count += ps.char_count / columns;
        ps.char_count = 0;
    }
    print(piece);
    if (!ends_line) {
        ps.partial.append(piece);
        return 0;
    }
    keep_line(std::exchange(ps.partial, std::string()) + std::string(piece));
    if (++ps.line_count >= settings_state.crt && act_on_key(more_prompt()) == -1) return -1;
    return 0;
}

int internal_write(std::string_view text) {
    pager_state_t& ps = pager_state;
    const std::int64_t columns = screen_columns();
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        bool ends_line = nl != std::string_view::npos;
        std::size_t len = ends_line ? nl + 1 : text.size();
        std::string_view piece = text.substr(0, len);
        text.remove_prefix(len);
        if (!ps.skipping) {
            if (show_piece(piece, ends_line, columns) < 0) return -1;
            continue;
        }
        ps.skipped.append(piece);
        if (!ends_line) continue;
        std::string line = std::exchange(ps.skipped, std::string());
        if (!ps.search.search(std::string_view(line).substr(0, line.size() - 1))) continue;
        // The line found comes first on the next screen.
        ps.skipping = false;
        print("...skipping\n");
        ps.line_count = 1;
        if (show_piece(line, true, columns) < 0) return -1;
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
    ps.skipping = false;
    ps.skipped.clear();
    ps.kept.clear();
    ps.kept_bytes = 0;
    ps.kept_first = 0;
    ps.partial.clear();
    follow_window();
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
    if (ps.skipping) print("Pattern not found\n");
    ps.skipping = false;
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
        key = key_of_terminal(platform::read_key());
        if (key < 0 || accepted_key(key)) break;
        if (key == platform::KEY_RESUMED) {
            print("\r" + std::string(prompt));
            flush_output();
            continue;
        }
        if (key == platform::KEY_RESIZED) continue;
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
