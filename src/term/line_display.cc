#include "term/line_display.h"

#include <optional>

#include "base/base.h"
#include "platform/console.h"
#include "term/term.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::size_t DEFAULT_COLUMNS = 80;  // without a terminal window
constexpr char ESC = 27;

std::size_t window_columns() {
    std::optional<platform::window_t> window = platform::window_size();
    return window ? static_cast<std::size_t>(window->cols) : DEFAULT_COLUMNS;
}

// The columns printed text leaves the cursor at on its row: a CR goes back to the start,
// a backspace one column, a tab to the next multiple of 8; escape sequences and other
// control characters take none.
std::size_t output_columns(std::string_view text) {
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            column = 0;
        } else if (c == '\b') {
            if (column > 0) --column;
        } else if (c == '\t') {
            column = (column / 8 + 1) * 8;
        } else if (c == ESC && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7E)) ++i;
        } else if (c == ESC) {
            ++i;
        } else if (!is_control(c)) {
            glyph_t g = glyph_at(text, i);
            column += g.cells;
            i += g.bytes - 1;
        }
    }
    return column;
}

// One character of the line as the screen shows it: a control character in caret form.
glyph_t line_glyph(std::string_view text, std::size_t i) {
    if (is_control(static_cast<unsigned char>(text[i]))) return {1, 2};
    return glyph_at(text, i);
}

// Terminals start a wide character that does not fit in a row's last column on the next
// row; the editor writes a blank there first, so that every terminal leaves the same.
bool wraps_early(std::size_t column, const glyph_t& g, std::size_t width) {
    return g.cells == 2 && width >= 2 && column % width == width - 1;
}

void advance(std::size_t columns) {
    line_display_t& d = term_state.display;
    if (columns == 0) return;
    d.column += columns;
    d.at_margin = d.column % d.width == 0;
}

bool at_margin(const line_display_t& d) { return d.column > 0 && d.column % d.width == 0; }

// Draws prompt and line from the start of the cursor's row, the cursor before
// line[cursor].
void draw(std::string_view line, std::size_t cursor) {
    line_display_t& d = term_state.display;
    d.width = window_columns();
    echo(d.prompt);
    d.column = 0;
    d.at_margin = false;
    advance(d.prompt_columns);
    display_echo(line);
    display_move(columns_after(d.prompt_columns, line.substr(0, cursor), d.width));
}

std::string csi(std::size_t n, char final) { return "\x1b[" + std::to_string(n) + final; }

}  // namespace

void echo(std::string_view text) {
    if (core_state.glob_flags & ECHO_FLAG) return;
    print(text);
    flush_output();
}

// Width 0: a line that never wraps.
std::size_t text_columns(std::string_view line_text) { return columns_after(0, line_text, 0); }

std::size_t columns_after(std::size_t column, std::string_view line_text, std::size_t width) {
    for (std::size_t i = 0; i < line_text.size();) {
        glyph_t g = line_glyph(line_text, i);
        if (wraps_early(column, g, width)) ++column;
        column += g.cells;
        i += g.bytes;
    }
    return column;
}

std::size_t char_length(std::string_view line_text, std::size_t i) {
    if (is_control(static_cast<unsigned char>(line_text[i]))) return 1;
    std::size_t n = glyph_at(line_text, i).bytes;
    while (i + n < line_text.size() &&
           !is_control(static_cast<unsigned char>(line_text[i + n]))) {
        glyph_t g = glyph_at(line_text, i + n);
        if (g.cells != 0) break;
        n += g.bytes;
    }
    return n;
}

std::size_t char_start(std::string_view line_text, std::size_t i) {
    std::size_t p = 0;
    for (;;) {
        std::size_t n = char_length(line_text, p);
        if (p + n >= i) return p;
        p += n;
    }
}

std::size_t glyph_start(std::string_view line_text, std::size_t i) {
    std::size_t p = 0;
    while (p < i) {
        std::size_t n = line_glyph(line_text, p).bytes;
        if (p + n > i) return p;
        p += n;
    }
    return p;
}

void display_begin() {
    line_display_t& d = term_state.display;
    d.prompt = core_state.output_line;
    d.prompt_columns = output_columns(d.prompt);
    d.column = d.prompt_columns;
    d.width = window_columns();
    d.at_margin = at_margin(d);
}

void display_at_end(std::string_view line) {
    line_display_t& d = term_state.display;
    d.column = columns_after(d.prompt_columns, line, d.width);
    d.at_margin = at_margin(d);
}

std::string shown_text(std::string_view line_text) {
    std::string shown;
    for (char ch : line_text) {
        auto c = static_cast<unsigned char>(ch);
        if (is_control(c)) {
            shown += '^';
            shown += control_letter(c);
        } else {
            shown += ch;
        }
    }
    return shown;
}

void display_echo(std::string_view line_text) {
    line_display_t& d = term_state.display;
    std::string out;
    std::size_t column = d.column;
    for (std::size_t i = 0; i < line_text.size();) {
        glyph_t g = line_glyph(line_text, i);
        if (wraps_early(column, g, d.width)) {
            out += ' ';
            ++column;
        }
        out += shown_text(line_text.substr(i, g.bytes));
        column += g.cells;
        i += g.bytes;
    }
    echo(out);
    advance(column - d.column);
}

void display_blanks(std::size_t count) {
    echo(std::string(count, ' '));
    advance(count);
}

void display_move(std::size_t column) {
    line_display_t& d = term_state.display;
    if (column == d.column) return;
    const std::size_t width = d.width;
    // Waiting at the margin the cursor still stands in the last column of the row before.
    std::size_t row = d.column / width;
    std::size_t col = d.column % width;
    if (d.at_margin) {
        --row;
        col = width - 1;
    }
    const std::size_t to_row = column / width;
    const std::size_t to_col = column % width;
    std::string out;
    if (to_row == row && !d.at_margin && to_col < col) {
        out.assign(col - to_col, '\b');
    } else if (to_row == row && !d.at_margin) {
        out = csi(to_col - col, 'C');
    } else {
        // A carriage return also ends the wait at the margin. Down goes by newlines, which
        // scroll when the row is not there yet.
        out = "\r";
        if (to_row < row) out += csi(row - to_row, 'A');
        if (to_row > row) out.append(to_row - row, '\n');
        if (to_col > 0) out += csi(to_col, 'C');
    }
    echo(out);
    d.column = column;
    d.at_margin = false;
}

void display_erase_back(std::size_t columns) {
    line_display_t& d = term_state.display;
    if (!d.at_margin && d.column % d.width >= columns) {
        for (std::size_t i = 0; i < columns; ++i) echo("\b \b");
        d.column -= columns;
        return;
    }
    const std::size_t to = d.column >= columns ? d.column - columns : 0;
    display_move(to);
    display_blanks(columns);
    display_move(to);
}

void display_redraw(std::string_view line, std::size_t cursor, bool clear) {
    echo(clear ? "\x1b[H\x1b[2J" : "\r\x1b[K");
    draw(line, cursor);
}

void display_resized(std::string_view line, std::size_t cursor) {
    line_display_t& d = term_state.display;
    const std::size_t width = window_columns();
    if (width == d.width) return;
    const std::size_t columns = d.prompt_columns + text_columns(line);
    if (columns < d.width && columns < width) {
        d.width = width;
        return;
    }
    // Below the cursor's row whatever the terminal made of the old line goes.
    echo("\r\n\x1b[J");
    draw(line, cursor);
}

}  // namespace pelm
