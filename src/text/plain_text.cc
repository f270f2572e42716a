// The tests on raw text that decide whether anything needs decoding at all. The program
// and the MIME module both hold them: a plain message is told apart without loading the
// module.
#include "text/charset.h"
#include "text/header_text.h"
#include "text/mime_body.h"

namespace pelm {
namespace {

// Whether the line at text[at] begins with the header name (lower case) and its colon.
bool line_names(std::string_view text, std::size_t at, std::string_view name) {
    if (text.size() - at <= name.size() || text[at + name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i]) return false;
    }
    return true;
}

}  // namespace

bool has_8bit(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

bool header_needs_decoding(std::string_view raw) {
    return raw.find("=?") != std::string_view::npos || has_8bit(raw);
}

bool declares_mime(std::string_view headers) {
    for (std::size_t at = 0; at < headers.size();) {
        if (line_names(headers, at, "content-type") ||
            line_names(headers, at, "content-transfer-encoding"))
            return true;
        std::size_t nl = headers.find('\n', at);
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    return false;
}

}  // namespace pelm
