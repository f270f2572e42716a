#include "term/line_input.h"

#include <cstdio>
#include <exception>
#include <string_view>
#include <utility>

#include "base/base.h"
#include "platform/console.h"
#include "settings/settings.h"
#include "term/term.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::size_t MAX_REQUEST_NAME = 31;
constexpr std::size_t MAX_REQUEST_LINE = 255;
constexpr int BACKSPACE = 8;
constexpr int DELETE = 127;

// full: the line ended at its limit, before the end of the line typed.
enum class end_t { line, input, wrapped, full };

struct editor_t {
    std::string& line;
    std::size_t start;             // characters the caller put there before
    std::size_t max;
    int wrap;                      // this call's wrap column: the shared one stays as it is
    const key_map_list_t* maps;    // the maps that apply, or none
    bool escape = false;           // a backslash waits for the next character
    bool overflowed = false;       // a character was refused because the line was full
};

// A command abandoned by an interrupt must not leave a macro half played.
struct reset_on_unwind_t {
    int active = std::uncaught_exceptions();
    reset_on_unwind_t() = default;
    reset_on_unwind_t(const reset_on_unwind_t&) = delete;
    reset_on_unwind_t& operator=(const reset_on_unwind_t&) = delete;
    ~reset_on_unwind_t() {
        if (std::uncaught_exceptions() > active) reset_input();
    }
};

bool flag(std::uint32_t bit) { return (core_state.glob_flags & bit) != 0; }

void echo(std::string_view text) {
    if (flag(ECHO_FLAG)) return;
    print(text);
    flush_output();
}

void echo_char(unsigned char c) {
    if (is_control(c)) {
        const char shown[2] = {'^', control_letter(c)};
        echo(std::string_view(shown, 2));
    } else {
        const char ch = static_cast<char>(c);
        echo(std::string_view(&ch, 1));
    }
}

void bell() { print_err("\a"); }

void store(editor_t& e, int c) {
    auto ch = static_cast<unsigned char>(c);
    e.line += static_cast<char>(ch);
    echo_char(ch);
    if (is_control(ch) && e.wrap > 1) --e.wrap;
}

bool literal_input() { return flag(QUOTE_MACRO) || flag(ECHO_FLAG); }

bool from_macro() { return flag(IN_MACRO) || flag(LINE_MACRO); }

bool starts_a_key(const key_map_list_t* maps, int c) {
    if (!maps) return false;
    for (const key_map& m : *maps)
        if (static_cast<unsigned char>(m.k_key[0]) == c) return true;
    return false;
}

// Pushes text to be read next, literally.
void push_literal(std::string_view text) {
    if (text.empty()) return;
    core_state.glob_flags |= QUOTE_MACRO;
    (void)push_input(text);
}

// Moves the last word past the wrap column to the next line; true when it did.
bool wrap_line(editor_t& e) {
    if (!flag(IS_GETTING) || e.wrap <= 0 || literal_input()) return false;
    auto column = static_cast<std::size_t>(e.wrap);
    if (e.line.size() <= column) return false;
    std::size_t blank = column;
    while (blank > 0 && e.line[blank] != ' ') --blank;
    if (e.line[blank] != ' ') return false;
    std::size_t keep = blank;
    while (keep > 0 && e.line[keep - 1] == ' ') --keep;
    std::string rest = e.line.substr(blank + 1);
    while (e.line.size() > keep) erase_last(e.line, &e.wrap);
    push_literal(rest);
    return true;
}

// A full match pushes the map's expansion and consumes the keys; true then. Otherwise
// the keys read after c are pushed back and c is handled as typed.
bool expand_map(editor_t& e, int c) {
    std::string typed(1, static_cast<char>(c));
    for (;;) {
        bool partial = false;
        for (const key_map& m : *e.maps) {
            if (m.k_key == typed) {
                if (m.k_expansion) {
                    core_state.glob_flags |= LINE_MACRO;
                    (void)push_input(*m.k_expansion);
                }
                return true;
            }
            if (m.k_key.size() > typed.size() && m.k_key.compare(0, typed.size(), typed) == 0)
                partial = true;
        }
        if (!partial || flag(WAS_INTR)) break;
        int next = next_input_char();
        if (next < 0) break;
        typed += static_cast<char>(next);
    }
    if (typed.size() > 1) (void)push_input(std::string_view(typed).substr(1));
    return false;
}

// A map's request for a line from the keyboard: 1, or a negative result.
int line_request(bool add_newline) {
    if (input_suspended()) return -1;
    suspend_input();
    std::string got;
    int n = edit_line(got, MAX_REQUEST_LINE);
    if (n < 0) {
        reset_input();
        return n;
    }
    if (add_newline) got += '\n';
    resume_input();
    push_literal(got);
    return 1;
}

// "[" from a map expansion. 1: a line request was served; 0: the "[" is an ordinary
// character; negative: the request failed.
int bracket_request(editor_t& e) {
    std::string name;
    bool closed = false;
    while (name.size() < MAX_REQUEST_NAME) {
        int c = next_macro_char();
        if (c < 0) break;
        if (c == ']') {
            closed = true;
            break;
        }
        name += static_cast<char>(c);
    }
    if (closed && (name == "getline" || name == "getstr")) {
        int r = line_request(name == "getline");
        if (r < 0) return r;
        echo("\r" + e.line);
        return 1;
    }
    push_literal(closed ? name + "]" : name);
    return 0;
}

// The character after a backslash.
void after_escape(editor_t& e, int c) {
    e.escape = false;
    auto ch = static_cast<unsigned char>(c);
    if (is_control(ch) || starts_a_key(e.maps, c) || (c == '[' && from_macro())) {
        erase_last(e.line, &e.wrap);
        store(e, c);
    } else if (e.line.size() < e.max) {
        store(e, c);
    } else {
        e.overflowed = true;
        bell();
    }
}

// Literal input: stored as it comes. True when the line must end.
bool literal_char(editor_t& e, int c) {
    if (e.line.size() < e.max) {
        store(e, c);
        return false;
    }
    e.overflowed = true;
    print("\nWarning: string too long. Truncated at " + std::to_string(e.max) + " chars.");
    flush_output();
    if (!flag(QUOTE_MACRO)) return true;
    reset_input();
    return false;
}

// Ordinary input; a negative result ends the line with it.
int ordinary_char(editor_t& e, int c) {
    if (e.escape) {
        after_escape(e, c);
        return 0;
    }
    if (c == '\\' && e.line.size() < e.max) {
        store(e, c);
        e.escape = true;
        return 0;
    }
    const settings_state_t& s = settings_state;
    if (s.complete_key1 != 0 && !term_state.completion_off &&
        (c == s.complete_key1 || (s.complete_key2 != 0 && c == s.complete_key2))) {
        (void)complete_word(e.line, c != s.complete_key1, &e.wrap);
        return 0;
    }
    if (c == BACKSPACE || c == DELETE) {
        if (!e.line.empty()) erase_last(e.line, &e.wrap);
        // Someone at the terminal heard the bell and is editing: the line now runs as
        // they see it. Input that is not typed never earns that trust.
        if (!from_macro() && platform::stdin_is_tty()) e.overflowed = false;
        return 0;
    }
    if (e.line.size() >= e.max) {
        e.overflowed = true;
        bell();
        return 0;
    }
    if (c == '\t') {
        do {
            store(e, ' ');
        } while (e.line.size() % 8 != 0 && e.line.size() < e.max);
        return 0;
    }
    if (c == '[' && from_macro()) {
        int r = bracket_request(e);
        if (r != 0) return r < 0 ? r : 0;
    }
    if (e.maps && !e.maps->empty() && expand_map(e, c)) return 0;
    store(e, c);
    return 0;
}

// Reads characters up to the end of the line: line, input (the end of input or an
// interrupt), wrapped or full; *failed holds a failed map request's result.
end_t read_chars(editor_t& e, int* failed) {
    for (;;) {
        int c = next_input_char();
        // Redirected input may end its lines with CR LF: the LF belongs to the line the
        // CR ended, and must not arrive as an empty line of its own.
        bool after_cr = std::exchange(term_state.line_ended_by_cr, false);
        if (c == '\n' && after_cr) continue;
        if (c == '\r') term_state.line_ended_by_cr = true;
        if (c == '\n' || c == '\r') return end_t::line;
        if (c < 0 || flag(WAS_INTR)) return end_t::input;
        if (literal_input()) {
            if (literal_char(e, c)) return end_t::full;
        } else if (int r = ordinary_char(e, c); r < 0) {
            *failed = r;
            return end_t::input;
        }
        if (wrap_line(e)) return end_t::wrapped;
    }
}

const key_map_list_t* maps_that_apply() {
    if (input_suspended()) return nullptr;
    return flag(IS_GETTING) ? &term_state.compose_maps : &term_state.line_maps;
}

}  // namespace

void erase_last(std::string& line, int* wrap_column) {
    auto c = static_cast<unsigned char>(line.back());
    line.pop_back();
    echo("\b \b");
    if (is_control(c)) {
        echo("\b \b");
        if (*wrap_column != 0) ++*wrap_column;
    }
}

int edit_line(std::string& line, std::size_t max) {
    line.clear();
    return edit_line(line, max, 0);
}

int edit_line(std::string& line, std::size_t max, std::size_t start) {
    line_fit_t fit;
    return edit_line(line, max, start, &fit);
}

int edit_line(std::string& line, std::size_t max, std::size_t start, line_fit_t* fit) {
    reset_on_unwind_t unwind;
    flush_output();
    if (line.size() > start) line.resize(start);
    start = line.size();
    editor_t e{line, start, max, input_suspended() ? 0 : settings_state.wrap_column,
               maps_that_apply()};
    int failed = 0;
    end_t end = read_chars(e, &failed);
    flush_output();
    fit->overflowed = fit->overflowed || e.overflowed;
    fit->cut = end == end_t::full;
    if (failed < 0) {
        line.resize(start);
        return failed;
    }
    if (end == end_t::input) {
        std::clearerr(stdin);
        return -1;
    }
    if (!line.empty() && line.back() == '\\' && end != end_t::wrapped) {
        echo("\n");
        std::size_t at = line.size() - 1;
        std::string rest;
        if (edit_line(rest, max > at ? max - at : 0, 0, fit) < 0) return -1;
        line.resize(at);
        line += rest;
        return static_cast<int>(line.size());
    }
    echo("\n");
    return static_cast<int>(line.size());
}

int edit_command_line(std::string& line, std::size_t max, bool* too_long) {
    line.clear();
    line_fit_t fit;
    int n = edit_line(line, max, 0, &fit);
    *too_long = fit.overflowed;
    // A line cut at its limit left its rest unread: that rest is part of the refused
    // line, not a line of its own.
    while (n >= 0 && fit.cut) {
        std::string rest;
        n = edit_line(rest, max, 0, &fit);
    }
    if (*too_long) line.clear();
    return n < 0 ? n : static_cast<int>(line.size());
}

}  // namespace pelm
