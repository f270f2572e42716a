#include "text/cells.h"

#include <glib.h>

#include <algorithm>

#include "text/charset.h"

namespace pelm {

// Only UTF-8 has characters of more than one byte among the terminal sets we convert to;
// in the others a byte is a character of one cell.
glyph_t glyph_at(std::string_view text, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80 || !terminal_utf8()) return {};
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 1 || i + len > text.size()) return {};
    gunichar u = g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(len));
    if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) return {};
    if (g_unichar_iszerowidth(u)) return {len, 0};
    return {len, g_unichar_iswide(u) ? 2u : 1u};
}

std::size_t text_cells(std::string_view text) {
    if (!text_on()) return text.size();
    std::size_t cells = 0;
    for (std::size_t i = 0; i < text.size();) {
        glyph_t g = glyph_at(text, i);
        cells += g.cells;
        i += g.bytes;
    }
    return cells;
}

std::size_t cut_to_cells(std::string_view text, std::size_t max_cells) {
    if (!text_on()) return std::min(text.size(), max_cells);
    std::size_t cells = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        glyph_t g = glyph_at(text, i);
        if (cells + g.cells > max_cells) break;
        cells += g.cells;
        i += g.bytes;
    }
    return i;
}

std::size_t cut_to_bytes(std::string_view text, std::size_t max_bytes) {
    if (!text_on() || text.size() <= max_bytes) return std::min(text.size(), max_bytes);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i + glyph_at(text, i).bytes;
        if (next > max_bytes) break;
        i = next;
    }
    return i;
}

}  // namespace pelm
