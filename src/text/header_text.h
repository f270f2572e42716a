// Header text as the terminal shows it: RFC 2047 encoded words decoded, raw 8-bit text
// taken in the message's declared charset, everything converted to the terminal's set.
// Pure: text in, text out.
#pragma once

#include <string>
#include <string_view>

namespace pelm {

// Whether the header text asks for decoding (an "=?" or a byte above 0x7F). Text that does
// not is shown as it stands, so plain messages pay nothing.
bool header_needs_decoding(std::string_view raw);

// The header text (one unfolded value, or a whole header with folded lines) as shown:
// encoded words decoded (an unknown charset is read as UTF-8); raw 8-bit bytes not valid
// in the terminal's set read in fallback_charset when that is known, else "?" each; a
// character the terminal cannot show "?"; control characters but tab "?" (an encoded ESC
// must not drive the terminal).
// With text services off, or nothing to decode, the text itself.
std::string shown_header(std::string_view raw, std::string_view fallback_charset = {});

// An address list as the reader sees it: encoded names decoded, and quoted where the
// decoded text holds characters that would part or end an address (a comma, "<").
// The list itself when there is nothing to decode.
std::string shown_address_list(std::string_view raw);

// Header text the user typed (in the terminal's set) as it may go out: non-ASCII text
// becomes RFC 2047 encoded words in UTF-8; in an address list only the names are
// encoded. ASCII text, and any text while text services are off, is returned unchanged.
std::string encoded_header(std::string_view value, bool address_list);

// The charset parameter of a Content-Type value, or "".
std::string content_type_charset(std::string_view content_type);

}  // namespace pelm
