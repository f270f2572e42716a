#include "term/pending_input.h"

#include <algorithm>
#include <optional>

#include "base/base.h"
#include "platform/console.h"
#include "term/term.h"

namespace pelm {

term_state_t term_state;

namespace {

constexpr std::uint32_t MACRO_BITS = IN_MACRO | LINE_MACRO | QUOTE_MACRO;
// Far more than any chain of maps a user writes; a map whose expansion fires itself
// again would otherwise grow the stack until memory runs out.
constexpr std::size_t MAX_PENDING = 100;

void take_macro_bits(std::uint32_t flags) {
    core_state.glob_flags = (core_state.glob_flags & ~MACRO_BITS) | (flags & MACRO_BITS);
}

// Drops exhausted entries; true when one with text is left on top.
bool drop_exhausted() {
    input_stack_t& stack = term_state.pending_input;
    bool changed = false;
    while (!stack.empty() && stack.back().i_pos >= stack.back().i_text.size()) {
        stack.pop_back();
        changed = true;
    }
    if (changed && !stack.empty()) take_macro_bits(stack.back().i_flags);
    return !stack.empty();
}

}  // namespace

int push_input(std::string_view text) {
    // Used-up entries count towards the limit too while they still lie on the stack.
    if (term_state.pending_input.size() >= MAX_PENDING) {
        reset_input();
        print("Macro nested too deeply; input dropped.\n");
        return -1;
    }
    term_state.pending_input.push_back({core_state.glob_flags, 0, std::string(text)});
    return 0;
}

int next_input_char() {
    if (drop_exhausted()) {
        input_entry& top = term_state.pending_input.back();
        return static_cast<unsigned char>(top.i_text[top.i_pos++]);
    }
    core_state.glob_flags &= ~MACRO_BITS;
    if (!term_state.typed_ahead.empty()) {
        int key = term_state.typed_ahead.front();
        term_state.typed_ahead.pop_front();
        return key;
    }
    return platform::read_key();
}

bool read_from_keyboard() { return term_state.pending_input.empty(); }

void give_back_keys(const std::vector<int>& keys) {
    term_state.typed_ahead.insert(term_state.typed_ahead.begin(), keys.begin(), keys.end());
}

int next_macro_char() {
    input_stack_t& stack = term_state.pending_input;
    // A used-up entry is not popped here, so its macro bits stay in force until next_input_char
    // moves on.
    if (stack.empty() || stack.back().i_pos >= stack.back().i_text.size()) return -1;
    input_entry& top = stack.back();
    return static_cast<unsigned char>(top.i_text[top.i_pos++]);
}

void unread_macro_chars(std::size_t count) {
    input_stack_t& stack = term_state.pending_input;
    if (stack.empty()) return;
    input_entry& top = stack.back();
    top.i_pos -= std::min(count, top.i_pos);
}

void reset_input() {
    term_state.pending_input.clear();
    term_state.saved_input.reset();
    term_state.typed_ahead.clear();
    core_state.glob_flags &= ~MACRO_BITS;
}

bool input_suspended() { return term_state.saved_input.has_value(); }

void suspend_input() {
    term_state.saved_input = std::move(term_state.pending_input);
    term_state.pending_input.clear();
    core_state.glob_flags &= ~MACRO_BITS;
}

void resume_input() {
    if (!term_state.saved_input) return;
    input_stack_t under = std::move(*term_state.saved_input);
    term_state.saved_input.reset();
    input_stack_t& stack = term_state.pending_input;
    // The suspended entries go in at the bottom, so text pushed meanwhile is read first.
    stack.insert(stack.begin(), std::make_move_iterator(under.begin()),
                 std::make_move_iterator(under.end()));
    if (stack.empty())
        core_state.glob_flags &= ~MACRO_BITS;
    else
        take_macro_bits(stack.back().i_flags);
}

}  // namespace pelm
