// Terminal cells: how many columns text takes on the screen, and where to cut it so that
// no character is split. Pure. While text services are off a byte is a cell.
#pragma once

#include <cstddef>
#include <string_view>

namespace pelm {

// One character of text as the terminal shows it: its length in bytes and its cells. A
// byte that is not part of a valid character is one of one cell.
struct glyph_t {
    std::size_t bytes = 1;
    std::size_t cells = 1;
};
// The character at text[i] (i < text.size()); every byte is one while text services are
// off or the terminal's set is not UTF-8.
glyph_t glyph_at(std::string_view text, std::size_t i);

// The cells text takes: a wide (East Asian) character two, a combining or zero-width one
// none, any other character one; a byte that is not part of a valid character one.
std::size_t text_cells(std::string_view text);

// The length in bytes of the longest start of text that takes at most max_cells cells
// and ends on a character boundary (combining characters stay with their base).
std::size_t cut_to_cells(std::string_view text, std::size_t max_cells);

// The length in bytes of the longest start of text of at most max_bytes bytes that ends
// on a character boundary.
std::size_t cut_to_bytes(std::string_view text, std::size_t max_bytes);

}  // namespace pelm
