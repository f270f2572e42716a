// The MIME module: the text services that need the MIME library (charset conversion,
// encoded words, MIME bodies, the cells of characters beyond ASCII) live in a shared
// module of their own, which the program loads the first time a text needs them. A run
// under the C locale, or over mail with nothing to decode, never loads the library.
// The module and the program come from one build: the table's version and size must
// match, or the module is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/cells.h"
#include "text/mime_body.h"

namespace pelm {

inline constexpr int MIME_CALLS_VERSION = 2;
// The one symbol the module exports: a function returning its table.
inline constexpr const char* MIME_CALLS_SYMBOL = "pelm_mime_calls";
// The module's file name, in the build tree beside the program and installed under the
// library directory.
inline constexpr const char* MIME_MODULE_FILE = "pelm_mime.so";

// The module's entries, each the routine of the same name in text/.
struct mime_calls_t {
    int version;
    std::size_t size;
    // Gives the module the terminal's set, once, before any other call.
    void (*start)(const std::string& charset, bool utf8);
    bool (*charset_known)(std::string_view charset);
    bool (*same_charset)(std::string_view a, std::string_view b);
    std::string (*to_terminal)(std::string_view bytes, std::string_view charset);
    std::string (*to_utf8)(std::string_view bytes, std::string_view charset);
    std::string (*utf8_to_terminal)(std::string_view utf8);
    std::string (*shown_header)(std::string_view raw, std::string_view fallback_charset);
    std::string (*shown_address_list)(std::string_view raw);
    std::string (*encoded_header)(std::string_view value, bool address_list);
    std::string (*content_type_charset)(std::string_view content_type);
    shown_message_t (*shown_message)(std::string_view headers, std::string_view body);
    std::string (*shown_headers)(std::string_view headers);
    glyph_t (*glyph_at)(std::string_view text, std::size_t i);
    std::size_t (*text_cells)(std::string_view text);
    std::size_t (*cut_to_cells)(std::string_view text, std::size_t max_cells);
    std::size_t (*cut_to_bytes)(std::string_view text, std::size_t max_bytes);
};

using mime_calls_fn = const mime_calls_t* (*)();

}  // namespace pelm
