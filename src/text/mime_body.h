// A message as the reader sees it: its headers with encoded words decoded and, for a MIME
// message, its body decoded part by part (multipart/alternative by its plain text, other
// parts as one line each, message/rfc822 as a message). Pure: bytes in, text out; the
// stored message is never changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelm {

// One piece of a shown body, in the terminal's set.
struct shown_piece_t {
    std::string text;   // lines ending in LF (the last one too)
    bool html = false;  // an HTML part with no plain alternative: a filter may render it
};

struct shown_message_t {
    std::string headers;              // the header block as shown, lines with their ends
    bool mime = false;                // the body was decoded into pieces
    std::vector<shown_piece_t> body;  // with mime: the body, piece by piece
};

// Whether the header block declares a Content-Type or a Content-Transfer-Encoding.
bool declares_mime(std::string_view headers);

// headers: the header block as stored (without the separator line and the empty line
// after it); body: what follows that empty line. A message that declares no Content-Type
// and no Content-Transfer-Encoding keeps its body as stored (mime false). Malformed MIME
// is shown as well as the parser reads it; never fails.
shown_message_t shown_message(std::string_view headers, std::string_view body);

// The header block as shown: each header that needs decoding (header_text) becomes one
// line "Name: decoded text" ending as its last stored line did; the others stay as stored.
std::string shown_headers(std::string_view headers);

}  // namespace pelm
