// The pick expression: how a typed expression becomes the pattern compiled, and how a text
// is tested against it. Pure: the compiled expression is the caller's (search_state).
#pragma once

#include <string>
#include <string_view>

#include "platform/regex.h"

namespace pelm {

// The longest expression pick accepts.
inline constexpr std::size_t MAX_PICK_EXPRESSION = 255;

// ASCII letters lower-cased, every other byte kept.
std::string lower_text(std::string_view text);

// The pattern compiled for a typed expression: a leading backslash dropped (so that a
// pattern may begin with "-"), then lower-cased when ignore_case.
std::string pick_pattern(std::string_view expression, bool ignore_case);

// Whether re matches anywhere in text, lower-cased first when ignore_case; with
// ignore_case, text holding 8-bit bytes is also tried against re's folded form when it
// has one (pick_folding), so that letters beyond ASCII fold too. A line end (LF or CR LF)
// at the end of text is not tested, so "$" anchors at the end of a line.
// With ignore_case under a UTF-8 terminal, compiles re's folded form from the typed
// expression (the text as shown is UTF-8 there); otherwise matching stays byte by byte
// with ASCII folding. re must hold the expression compiled from the same words.
void pick_folding(platform::ere_t& re, std::string_view expression, bool ignore_case);

bool text_matches(const platform::ere_t& re, std::string_view text, bool ignore_case);

}  // namespace pelm
