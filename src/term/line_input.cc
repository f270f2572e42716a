#include "term/line_input.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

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
constexpr int CTRL_A = 1, CTRL_B = 2, CTRL_D = 4, CTRL_E = 5, CTRL_F = 6, CTRL_K = 11,
              CTRL_L = 12, CTRL_N = 14, CTRL_P = 16, CTRL_U = 21, CTRL_W = 23;
constexpr int EDIT_KEY = platform::EDIT_KEY;

// full: the line ended at its limit, before the end of the line typed.
enum class end_t { line, input, wrapped, full };

struct editor_t {
    std::string& line;
    std::size_t start;             // characters the caller put there before
    std::size_t max;
    int wrap;                      // this call's wrap column: the shared one stays as it is
    const key_map_list_t* maps;    // the maps that apply, or none
    const std::vector<std::string>* history;  // the prompt's lines, oldest first; else none
    bool terminal;                 // keys come from a terminal: its editing keys apply
    std::size_t cursor = 0;        // where typed characters go, 0 to line.size()
    bool escape = false;           // a backslash before the cursor waits for the next character
    std::size_t event = 0;         // 0: the line being typed shown; n: the n-th newest event
    std::string typed{};           // the line being typed, kept while an event is shown
    bool wrap_waits = false;       // text inserted before the end made the line too long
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

// The display of a line read inside another (a map's line request, a continuation)
// gives the outer one back.
struct display_scope_t {
    line_display_t outer = term_state.display;
    display_scope_t() { display_begin(); }
    display_scope_t(const display_scope_t&) = delete;
    display_scope_t& operator=(const display_scope_t&) = delete;
    ~display_scope_t() { term_state.display = std::move(outer); }
};

bool flag(std::uint32_t bit) { return (core_state.glob_flags & bit) != 0; }

void bell() { print_err("\a"); }

std::size_t column_of(const editor_t& e, std::size_t index) {
    const line_display_t& d = term_state.display;
    return columns_after(d.prompt_columns, std::string_view(e.line).substr(0, index), d.width);
}

// The first place at or after i where one of the line's characters starts (or its end).
std::size_t char_boundary(std::string_view line, std::size_t i) {
    std::size_t p = 0;
    while (p < i) p += char_length(line, p);
    return p;
}

void move_cursor(editor_t& e, std::size_t to) {
    e.cursor = to;
    display_move(column_of(e, to));
}

// Replaces line[from, to) with text and leaves the cursor at new_cursor (or, when that
// falls inside a character, just after it); the screen shows the line from `from` on
// again. Control characters shown in two columns move the wrap column as storing and
// erasing one character do.
void replace(editor_t& e, std::size_t from, std::size_t to, std::string_view text,
             std::size_t new_cursor) {
    for (std::size_t i = from; i < to; ++i)
        if (is_control(static_cast<unsigned char>(e.line[i])) && e.wrap != 0) ++e.wrap;
    for (char c : text)
        if (is_control(static_cast<unsigned char>(c)) && e.wrap > 1) --e.wrap;
    const std::string old = e.line;
    e.line.replace(from, to - from, text);
    // A byte that is not part of a valid character may become one with its new
    // neighbours, or stop being one: the redraw starts where the terminal's character
    // that holds `from` does, in the old line or the new.
    const std::size_t redraw = std::min(glyph_start(old, from), glyph_start(e.line, from));
    const std::size_t column = column_of(e, redraw);
    const std::size_t old_end =
        columns_after(column, std::string_view(old).substr(redraw), term_state.display.width);
    display_move(column);
    display_echo(std::string_view(e.line).substr(redraw));
    const std::size_t new_end = term_state.display.column;
    if (old_end > new_end) display_blanks(old_end - new_end);
    move_cursor(e, char_boundary(e.line, new_cursor));
}

// ch: one character, whole (see whole_char).
void store(editor_t& e, std::string_view ch) {
    replace(e, e.cursor, e.cursor, ch, e.cursor + ch.size());
}

void store(editor_t& e, char c) { store(e, std::string_view(&c, 1)); }

bool from_macro();

// Someone at the terminal heard the bell and is erasing: the line now runs as they see
// it. Input that is not typed never earns that trust.
void erased(editor_t& e) {
    if (e.terminal && !from_macro()) e.overflowed = false;
}

// Backspace: the character before the cursor goes.
void erase_before(editor_t& e) {
    if (e.cursor == 0) return;
    if (e.cursor == e.line.size()) {
        erase_last(e.line, &e.wrap);
        e.cursor = e.line.size();
    } else {
        const std::size_t from = char_start(e.line, e.cursor);
        replace(e, from, e.cursor, "", from);
    }
}

void erase_under(editor_t& e) {
    if (e.cursor < e.line.size())
        replace(e, e.cursor, e.cursor + char_length(e.line, e.cursor), "", e.cursor);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Ctrl-W: the blanks before the cursor and the word before them.
void erase_word(editor_t& e) {
    std::size_t from = e.cursor;
    while (from > 0 && is_blank(e.line[from - 1])) --from;
    while (from > 0 && !is_blank(e.line[from - 1])) --from;
    replace(e, from, e.cursor, "", from);
}


// Up (older, step 1) and Down (newer, step -1) through the history list; the line being
// typed is kept to come back to below the newest event.
void walk_history(editor_t& e, int step) {
    const auto& events = *e.history;
    if ((step < 0 && e.event == 0) || (step > 0 && e.event >= events.size())) {
        bell();
        return;
    }
    if (e.event == 0) e.typed = e.line;
    e.event = step > 0 ? e.event + 1 : e.event - 1;
    std::string text = e.event == 0 ? e.typed : events[events.size() - e.event];
    if (text.size() > e.max) text.resize(cut_to_bytes(text, e.max));
    replace(e, 0, e.line.size(), text, text.size());
}

// A key of the terminal's line editing: true when c is one (and has been acted on).
bool editing_key(editor_t& e, int c) {
    using namespace platform;
    switch (c) {
    case EDIT_KEY + KEY_LEFT: case CTRL_B:
        if (e.cursor > 0) move_cursor(e, char_start(e.line, e.cursor));
        break;
    case EDIT_KEY + KEY_RIGHT: case CTRL_F:
        if (e.cursor < e.line.size()) move_cursor(e, e.cursor + char_length(e.line, e.cursor));
        break;
    case EDIT_KEY + KEY_HOME: case CTRL_A:
        move_cursor(e, 0);
        break;
    case EDIT_KEY + KEY_END: case CTRL_E:
        move_cursor(e, e.line.size());
        break;
    case EDIT_KEY + KEY_DEL: case CTRL_D:
        erase_under(e);
        erased(e);
        break;
    case CTRL_U:
        replace(e, 0, e.cursor, "", 0);
        erased(e);
        break;
    case CTRL_K:
        replace(e, e.cursor, e.line.size(), "", e.cursor);
        erased(e);
        break;
    case CTRL_W:
        erase_word(e);
        erased(e);
        break;
    case CTRL_L:
        display_redraw(e.line, e.cursor, true);
        break;
    case KEY_RESUMED:
        display_redraw(e.line, e.cursor, false);
        break;
    case KEY_RESIZED:
        display_resized(e.line, e.cursor);
        break;
    case EDIT_KEY + KEY_UP: case CTRL_P:
    case EDIT_KEY + KEY_DOWN: case CTRL_N:
        if (e.history) {
            walk_history(e, c == EDIT_KEY + KEY_UP || c == CTRL_P ? 1 : -1);
        } else if (c < EDIT_KEY) {
            return false;  // Ctrl-P and Ctrl-N elsewhere keep their caret form
        }
        break;
    default:
        // The other cursor keys (PgUp, PgDn, Ins) have nothing to do in a line.
        return c >= EDIT_KEY;
    }
    return true;
}

bool literal_input() { return flag(QUOTE_MACRO) || flag(ECHO_FLAG); }

bool from_macro() { return flag(IN_MACRO) || flag(LINE_MACRO); }

bool starts_a_key(const key_map_list_t* maps, std::string_view ch) {
    if (!maps) return false;
    for (const key_map& m : *maps)
        if (m.k_key.starts_with(ch)) return true;
    return false;
}

// Pushes text to be read next, literally.
void push_literal(std::string_view text) {
    if (text.empty()) return;
    core_state.glob_flags |= QUOTE_MACRO;
    (void)push_input(text);
}

// Moves the last word past the wrap column to the next line; true when it did. Text
// inserted before the end of the line waits (the cursor stays where the user types) until
// a character is stored or erased at the end, or the line is ended (ending): then what
// moves on is a whole line of its own.
bool wrap_line(editor_t& e, bool ending) {
    if (!flag(IS_GETTING) || e.wrap <= 0 || literal_input()) return false;
    // The wrap column counts the terminal's cells.
    const std::size_t column = cut_to_cells(e.line, static_cast<std::size_t>(e.wrap));
    if (e.line.size() <= column) return false;
    if (!ending && e.cursor < e.line.size()) {
        e.wrap_waits = true;
        return false;
    }
    std::size_t blank = column;
    while (blank > 0 && e.line[blank] != ' ') --blank;
    if (e.line[blank] != ' ') return false;
    std::size_t keep = blank;
    while (keep > 0 && e.line[keep - 1] == ' ') --keep;
    std::string rest = e.line.substr(blank + 1);
    move_cursor(e, e.line.size());
    while (e.line.size() > keep) erase_last(e.line, &e.wrap);
    e.cursor = e.line.size();
    // Ended by the user, the line's overflow is a line of its own.
    push_literal(ending ? rest + "\n" : rest);
    return true;
}

// Keys read while matching a map that must be read again: given back to the keyboard
// when they came from it, pushed as pending input otherwise.
void read_again(std::string_view keys, bool from_keyboard, int key_after) {
    if (from_keyboard) {
        std::vector<int> back(keys.begin(), keys.end());
        for (int& k : back) k = static_cast<unsigned char>(k);
        if (key_after >= 0) back.push_back(key_after);
        give_back_keys(back);
        return;
    }
    if (!keys.empty()) (void)push_input(keys);
    if (key_after >= 0) give_back_keys({key_after});
}

// A full match pushes the map's expansion and consumes the keys; true then. Otherwise
// the keys read after the character ch are read again and ch is handled as typed.
bool expand_map(editor_t& e, std::string_view ch) {
    std::string typed(ch);
    bool from_keyboard = read_from_keyboard();
    int key_after = -1;  // a key of the terminal that ended the match; no map holds it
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
        from_keyboard = from_keyboard && read_from_keyboard();
        if (next >= EDIT_KEY) {
            key_after = next;
            break;
        }
        typed += static_cast<char>(next);
    }
    read_again(std::string_view(typed).substr(ch.size()), from_keyboard, key_after);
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
        // The line so far starts the row the request's newline left, without the prompt.
        echo("\r" + e.line);
        term_state.display.prompt.clear();
        term_state.display.prompt_columns = 0;
        display_at_end(e.line);
        e.cursor = e.line.size();
        return 1;
    }
    push_literal(closed ? name + "]" : name);
    return 0;
}

// The character after a backslash: c its first byte.
void after_escape(editor_t& e, int c, std::string_view ch) {
    e.escape = false;
    if (is_control(static_cast<unsigned char>(c)) || starts_a_key(e.maps, ch) ||
        (c == '[' && from_macro())) {
        erase_before(e);
        store(e, ch);
    } else if (e.line.size() + ch.size() <= e.max) {
        store(e, ch);
    } else {
        e.overflowed = true;
        bell();
    }
}

// Literal input: stored as it comes. True when the line must end.
bool literal_char(editor_t& e, std::string_view ch) {
    if (e.line.size() + ch.size() <= e.max) {
        store(e, ch);
        return false;
    }
    e.overflowed = true;
    print("\nWarning: string too long. Truncated at " + std::to_string(e.max) + " chars.");
    flush_output();
    if (!flag(QUOTE_MACRO)) return true;
    reset_input();
    return false;
}

// The completion keys act on the last word: the cursor goes to the end first.
void complete(editor_t& e, bool listing) {
    move_cursor(e, e.line.size());
    (void)complete_word(e.line, listing, &e.wrap);
    // A listing drew the prompt and the line again below it.
    display_at_end(e.line);
    e.cursor = e.line.size();
}

// Ordinary input: c a key of the terminal, or the first byte of the character ch; typed:
// it came from the terminal's keyboard. A negative result ends the line with it.
int ordinary_char(editor_t& e, int c, std::string_view ch, bool typed) {
    if (c >= EDIT_KEY) {
        e.escape = false;
        (void)editing_key(e, c);
        return 0;
    }
    if (e.escape) {
        after_escape(e, c, ch);
        return 0;
    }
    if (c == '\\' && e.line.size() < e.max) {
        store(e, ch);
        e.escape = true;
        return 0;
    }
    const settings_state_t& s = settings_state;
    if (s.complete_key1 != 0 && !term_state.completion_off && ch.size() == 1 &&
        (c == s.complete_key1 || (s.complete_key2 != 0 && c == s.complete_key2))) {
        complete(e, c != s.complete_key1);
        return 0;
    }
    if (typed && editing_key(e, c)) return 0;
    if (c == BACKSPACE || c == DELETE) {
        erase_before(e);
        erased(e);
        return 0;
    }
    // A character that does not fit whole is refused whole.
    if (e.line.size() + ch.size() > e.max) {
        e.overflowed = true;
        bell();
        return 0;
    }
    if (c == '\t') {
        do {
            store(e, ' ');
        } while (text_cells(std::string_view(e.line).substr(0, e.cursor)) % 8 != 0 &&
                 e.line.size() < e.max);
        return 0;
    }
    if (c == '[' && from_macro()) {
        int r = bracket_request(e);
        if (r != 0) return r < 0 ? r : 0;
    }
    if (e.maps && !e.maps->empty() && expand_map(e, ch)) return 0;
    store(e, ch);
    return 0;
}

// The bytes of the character whose first byte c was just read. Under a UTF-8 terminal a
// character is taken whole, from where c came (the same pending text, or the keyboard),
// so that it goes in, moves and goes out as one; bytes that do not make a valid
// character with c are left to be read again, each then a character of its own.
std::string whole_char(int c) {
    std::string ch(1, static_cast<char>(c));
    const auto lead = static_cast<unsigned char>(c);
    const std::size_t want = !terminal_utf8() || lead < 0xC0 ? 1
                             : lead >= 0xF0                 ? 4
                             : lead >= 0xE0                 ? 3
                                                            : 2;
    if (want == 1) return ch;
    const bool keyboard = read_from_keyboard();
    int next = -1;
    while (ch.size() < want) {
        next = keyboard ? next_input_char() : next_macro_char();
        if (next < 0x80 || next > 0xBF) break;
        ch += static_cast<char>(next);
        next = -1;
    }
    if (ch.size() == want && glyph_at(ch, 0).bytes == want) return ch;
    std::vector<int> back;
    for (std::size_t i = 1; i < ch.size(); ++i) back.push_back(static_cast<unsigned char>(ch[i]));
    if (next >= 0) back.push_back(next);
    if (keyboard)
        give_back_keys(back);
    else
        unread_macro_chars(back.size());
    return ch.substr(0, 1);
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
        if (c == '\n' || c == '\r') {
            if (e.wrap_waits && wrap_line(e, true)) return end_t::wrapped;
            return end_t::line;
        }
        if (c < 0 || flag(WAS_INTR)) return end_t::input;
        bool typed = e.terminal && read_from_keyboard() && !literal_input();
        // Ctrl-D on an empty line is the end of input from the keyboard.
        if (typed && c == CTRL_D && e.line.empty()) {
            term_state.keyboard_end = true;
            return end_t::input;
        }
        const std::string ch = c < EDIT_KEY ? whole_char(c) : std::string();
        if (literal_input()) {
            if (c < EDIT_KEY && literal_char(e, ch)) return end_t::full;
        } else if (int r = ordinary_char(e, c, ch, typed); r < 0) {
            *failed = r;
            return end_t::input;
        }
        if (wrap_line(e, false)) return end_t::wrapped;
    }
}

const key_map_list_t* maps_that_apply() {
    if (input_suspended()) return nullptr;
    return flag(IS_GETTING) ? &term_state.compose_maps : &term_state.line_maps;
}

int read_line(std::string& line, std::size_t max, std::size_t start,
              const std::vector<std::string>* history, line_fit_t* fit) {
    reset_on_unwind_t unwind;
    flush_output();
    term_state.keyboard_end = false;
    if (line.size() > start) line.resize(start);
    start = line.size();
    display_scope_t display;
    editor_t e{line, start, max, input_suspended() ? 0 : settings_state.wrap_column,
               maps_that_apply(), history, platform::stdin_is_tty()};
    e.cursor = line.size();
    int failed = 0;
    end_t end = read_chars(e, &failed);
    // The line ends below all of it, wherever the cursor stood.
    if (end != end_t::input) move_cursor(e, line.size());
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
        if (read_line(rest, max > at ? max - at : 0, 0, nullptr, fit) < 0) return -1;
        line.resize(at);
        line += rest;
        return static_cast<int>(line.size());
    }
    echo("\n");
    return static_cast<int>(line.size());
}

}  // namespace

void erase_last(std::string& line, int* wrap_column) {
    const line_display_t& d = term_state.display;
    const std::size_t from = char_start(line, line.size());
    auto c = static_cast<unsigned char>(line[from]);
    const std::size_t end = columns_after(d.prompt_columns, line, d.width);
    line.resize(from);
    display_erase_back(end - columns_after(d.prompt_columns, line, d.width));
    if (is_control(c) && *wrap_column != 0) ++*wrap_column;
}

int edit_line(std::string& line, std::size_t max) {
    line.clear();
    return edit_line(line, max, 0);
}

int edit_line(std::string& line, std::size_t max, std::size_t start) {
    line_fit_t fit;
    return read_line(line, max, start, nullptr, &fit);
}

int edit_line(std::string& line, std::size_t max, std::size_t start, line_fit_t* fit) {
    return read_line(line, max, start, nullptr, fit);
}

int edit_command_line(std::string& line, std::size_t max, bool* too_long,
                      const std::vector<std::string>& history) {
    line.clear();
    line_fit_t fit;
    int n = read_line(line, max, 0, &history, &fit);
    *too_long = fit.overflowed;
    // A line cut at its limit left its rest unread: that rest is part of the refused
    // line, not a line of its own.
    while (n >= 0 && fit.cut) {
        std::string rest;
        n = read_line(rest, max, 0, nullptr, &fit);
    }
    if (*too_long) line.clear();
    return n < 0 ? n : static_cast<int>(line.size());
}

}  // namespace pelm
