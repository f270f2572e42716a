// Pending input: text the line editor reads before the keyboard (key-map expansions, a
// word moved on by wrapping, a line read for a map), as a stack whose top is read first.
// The macro bits of glob_flags always describe the entry being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

struct input_entry {
    std::uint32_t i_flags = 0;  // glob_flags when pushed; only the macro bits count
    std::size_t i_pos = 0;      // next character to read
    std::string i_text;         // the text, owned
};
using input_stack_t = std::vector<input_entry>;  // back() is the top

// Pushes text as the new top, saving glob_flags in it (set the macro bit wanted first).
// 0, or -1 (reported) when the stack is too deep: an expansion that keeps producing
// its own key is stopped there, and the pending input is dropped.
[[nodiscard]] int push_input(std::string_view text);
// The next character: from the pending input, or from the keyboard once it is empty
// (keys given back first, then read_key), clearing the macro bits then. -1 at end of
// input. A poll point.
int next_input_char();
// Whether the character just read came from the keyboard: the pending input is empty.
bool read_from_keyboard();
// Gives keys read from the keyboard back, to be read again, in order, before it.
void give_back_keys(const std::vector<int>& keys);
// The next character of the top entry only, or -1 when it has none left; never the keyboard.
int next_macro_char();
// Puts the last count characters read from the top entry back, to be read again.
void unread_macro_chars(std::size_t count);
// Drops all pending input, a suspended stack and keys given back included, and clears
// the macro bits.
void reset_input();
// Whether a map's line request has suspended the pending input.
bool input_suspended();
// Moves the pending input aside for a line read from the keyboard, and back under what
// was pushed meanwhile.
void suspend_input();
void resume_input();

}  // namespace pelm
