// The line being edited as the screen shows it: the prompt before it, where the cursor
// stands, counted in columns across the window's rows, and the output that moves the
// cursor, echoes, blanks and redraws. Owns term_state.display; prints only echo (nothing
// under ECHO_FLAG).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelm {

struct line_display_t {
    std::string prompt;              // what the screen row held when the line began
    std::size_t prompt_columns = 0;  // the columns the prompt takes
    std::size_t column = 0;          // the cursor, from the start of the prompt's row
    bool at_margin = false;          // the cursor waits past the last column to wrap
    std::size_t width = 80;          // the window's columns the line was drawn for
};

// Prints text (unless ECHO_FLAG is set) and flushes at once; the display is not told.
void echo(std::string_view text);
// The columns the line's text takes: 2 for a control character ("^X"), a character its
// terminal cells (a byte that is not part of a valid character 1).
std::size_t text_columns(std::string_view line_text);
// The column (counted as in line_display_t) the cursor reaches when line_text is shown
// from column in rows of width columns: a wide character that would not fit in the last
// column of a row starts the next one, after a blank.
std::size_t columns_after(std::size_t column, std::string_view line_text, std::size_t width);
// The editor moves, inserts and erases by these characters: the bytes of the line's
// character at i (i < size), the zero-width ones after it included; 1 for a control
// character or a byte that is not part of a valid character (and for every byte while
// text services are off).
std::size_t char_length(std::string_view line_text, std::size_t i);
// The start of the character of the line that ends at or holds byte i - 1 (0 < i <= size).
std::size_t char_start(std::string_view line_text, std::size_t i);
// The start of the single character (as the terminal decodes it) that holds byte i, or i
// when one starts there or i is the end.
std::size_t glyph_start(std::string_view line_text, std::size_t i);
// The line's text as the screen shows it: control characters in caret form ("^A").
std::string shown_text(std::string_view line_text);

// The line begins after what the current screen row holds (the prompt just printed).
void display_begin();
// The display after its output went elsewhere: the cursor stands after the prompt and
// the whole of line.
void display_at_end(std::string_view line);
// Echoes text of the line at the cursor, control characters in caret form.
void display_echo(std::string_view line_text);
// Writes blanks at the cursor.
void display_blanks(std::size_t count);
// Moves the cursor to column (counted as in line_display_t), across rows when needed.
void display_move(std::size_t column);
// Erases the columns before the cursor at the end of the line, with backspace, blank,
// backspace for each where they are on the cursor's row.
void display_erase_back(std::size_t columns);
// Draws the prompt and line again on the cursor's row, the cursor before line[cursor];
// with clear the screen is cleared first.
void display_redraw(std::string_view line, std::size_t cursor, bool clear);
// After a resize: a line that takes more than one row at the old or the new width is
// drawn again on a row of its own below, as terminals rewrap (or not) what they show in
// their own ways.
void display_resized(std::string_view line, std::size_t cursor);

}  // namespace pelm
