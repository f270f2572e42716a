// Fixed limits of the program. They are behaviour the user can observe, so they are named
// here once and checked where they apply; no buffer is ever sized by them.
#pragma once

#include <cstddef>

namespace pelm {

inline constexpr int MAXMSGS = 500;           // message table size, sentinel included
inline constexpr std::size_t MAXMSGLINE = 512; // a line buffer: 511 characters and the end
inline constexpr std::size_t MAXLINELEN = 511; // longest line handled as one line
inline constexpr int MAXARGS = 100;           // words in one command line
inline constexpr int MAXPIPES = 20;           // emulated pipes open at once
inline constexpr std::size_t MAXPROMPTLINE = 256; // longest line read at the prompt

}  // namespace pelm
