// Glob patterns: whether a text matches a shell-style pattern. Pure: reads no state and
// touches no files; file-name expansion builds on it elsewhere.
#pragma once

#include <string_view>

namespace pelm {

// Whether the whole text matches the whole pattern. Case matters. Special in the pattern:
// "*" any run of characters (also none), "?" one character, "[set]" one character of the
// set (ranges a-z, a backslash makes the next character literal, no negation), "{a,b}"
// one of the alternatives (nested braces allowed), and a backslash, which makes the next
// character ordinary. A set or brace that is never closed, and a range without its upper
// end, never match. Once the text is used up, the rest of the pattern matches only when
// it is a single "*" or braces with a matching alternative, so "**" does not match "".
bool glob_match(std::string_view text, std::string_view pattern);

}  // namespace pelm
