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
// The columns a character of the line takes: 2 for a control character ("^X"), else 1.
std::size_t char_columns(unsigned char c);
std::size_t text_columns(std::string_view line_text);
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
