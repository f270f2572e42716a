// The line editor: one line from the console (or redirected input) with echo, erase,
// tab, backslash escapes, continuation, wrapping while composing, key maps and
// completion keys. Keys typed at a terminal also edit within the line (cursor keys,
// Home, End, Delete, Ctrl-A/B/E/F/K/U/W/L), Ctrl-D on an empty line ends the input, and
// the line is drawn again after Ctrl-Z. Works in the caller's string; never changes the
// shared wrap column.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pelm {

// Reads one line of at most max characters (the line end not stored) into line. The
// caller prints its prompt first. Returns the length, -1 at end of input (what was typed
// of the line is dropped) or on an interrupt (WAS_INTR), or the negative result of a failed map line
// request. A poll point.
int edit_line(std::string& line, std::size_t max);
// The same, continuing a line whose first start characters are already in line and on
// the screen.
int edit_line(std::string& line, std::size_t max, std::size_t start);

// What one reading found about the line's length.
struct line_fit_t {
    bool overflowed = false;  // a character was refused, or dropped, for want of room
    bool cut = false;         // the line ended at max, its rest still unread
};
// The same, noting in *fit whether the line did not fit: overflowed is only ever set (so
// one fit can serve a line and its continuations), cut tells of this reading alone.
int edit_line(std::string& line, std::size_t max, std::size_t start, line_fit_t* fit);

// edit_line at the command prompt: at a terminal Up and Down (Ctrl-P, Ctrl-N) also walk
// history (the history list's lines, oldest first), the line being typed kept to come
// back to. The line runs only whole:
// a line that does not fit in max characters is read to its end (its continuations
// included) and refused: *too_long is set, line comes back empty, and the result is 0
// (-1 when the input ended).
int edit_command_line(std::string& line, std::size_t max, bool* too_long,
                      const std::vector<std::string>& history);

// Erases the last character of line, on the screen too (the cursor stands at its end);
// *wrap_column goes back up by one for a control character (shown in two columns)
// unless it is 0.
void erase_last(std::string& line, int* wrap_column);

}  // namespace pelm
