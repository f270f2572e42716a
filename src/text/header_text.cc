#include "text/header_text.h"

#include <gmime/gmime.h>

#include <memory>

#include "text/charset.h"

namespace pelm {
namespace {

struct g_free_t {
    void operator()(char* p) const { g_free(p); }
};
using g_text_t = std::unique_ptr<char, g_free_t>;

GMimeParserOptions* decode_options() {
    static GMimeParserOptions* options = [] {
        (void)charset_known("UTF-8");  // initialises the library
        GMimeParserOptions* o = g_mime_parser_options_new();
        // Raw 8-bit text reaches the decoder already as UTF-8.
        const char* fallback[] = {"UTF-8", nullptr};
        g_mime_parser_options_set_fallback_charsets(o, fallback);
        return o;
    }();
    return options;
}

// Encoded words whose charset the converter does not know are read as UTF-8: the decoder
// would drop their 8-bit bytes, and a "?" per bad byte tells the reader more.
std::string known_charsets(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = text.find("=?", i);
        if (start == std::string_view::npos) break;
        std::size_t name = start + 2;
        std::size_t end = text.find_first_of("?* \t\r\n", name);
        if (end == std::string_view::npos || text[end] == ' ' || text[end] == '\t' ||
            text[end] == '\r' || text[end] == '\n') {
            out.append(text.substr(i, name - i));
            i = name;
            continue;
        }
        std::string_view charset = text.substr(name, end - name);
        out.append(text.substr(i, name - i));
        out.append(charset_known(charset) ? charset : std::string_view("UTF-8"));
        // A language tag ("*en") goes with an unknown charset too.
        if (text[end] == '*' && !charset_known(charset)) end = text.find('?', end);
        if (end == std::string_view::npos) end = text.size();
        i = end;
    }
    out.append(text.substr(i));
    return out;
}

std::string decode_words(const std::string& utf8) {
    if (utf8.find("=?") == std::string::npos) return utf8;
    std::string prepared = known_charsets(utf8);
    g_text_t decoded(g_mime_utils_header_decode_text(decode_options(), prepared.c_str()));
    return decoded ? std::string(decoded.get()) : utf8;
}

// Control characters the decoding brought (an encoded ESC would drive the terminal) are
// shown as "?": C0 controls but tab, DEL, and the C1 range U+0080..U+009F.
std::string without_controls(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += '?';
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Folded lines joined: the line ends go, the blanks that begin the next line stay.
std::string unfolded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') continue;
        out += c;
    }
    return out;
}

}  // namespace

std::string shown_header(std::string_view raw, std::string_view fallback_charset) {
    if (!text_on() || !header_needs_decoding(raw)) return std::string(raw);
    // A NUL would end the text for the decoder: such text is shown as stored.
    if (raw.find('\0') != std::string_view::npos) return std::string(raw);
    std::string text = unfolded(raw);
    if (has_8bit(text)) {
        bool valid = terminal_utf8() ? g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)
                                     : true;
        text = to_utf8(text, valid ? std::string_view(terminal_charset()) : fallback_charset);
    }
    return utf8_to_terminal(without_controls(decode_words(text)));
}

std::string shown_address_list(std::string_view raw) {
    if (!text_on() || !header_needs_decoding(raw) || raw.find('\0') != std::string_view::npos)
        return std::string(raw);
    std::string utf8 = to_utf8(unfolded(raw), terminal_charset());
    InternetAddressList* list = internet_address_list_parse(decode_options(), utf8.c_str());
    if (!list) return shown_header(raw);
    std::string out;
    if (internet_address_list_length(list) > 0) {
        g_text_t text(internet_address_list_to_string(list, nullptr, FALSE));
        if (text) out = text.get();
    }
    g_object_unref(list);
    if (out.empty()) return shown_header(raw);
    return utf8_to_terminal(without_controls(out));
}

std::string encoded_header(std::string_view value, bool address_list) {
    if (!text_on() || !has_8bit(value) || value.find('\0') != std::string_view::npos)
        return std::string(value);
    std::string utf8 = to_utf8(value, terminal_charset());
    if (address_list) {
        InternetAddressList* list = internet_address_list_parse(decode_options(), utf8.c_str());
        std::string out;
        if (list && internet_address_list_length(list) > 0) {
            // UTF-8 throughout, as the Subject gets, whatever smaller set would do.
            for (int i = 0; i < internet_address_list_length(list); ++i)
                internet_address_set_charset(internet_address_list_get_address(list, i), "UTF-8");
            g_text_t text(internet_address_list_to_string(list, nullptr, TRUE));
            if (text) out = text.get();
        }
        if (list) g_object_unref(list);
        if (!out.empty() && !has_8bit(out)) return out;
    }
    g_text_t text(g_mime_utils_header_encode_text(nullptr, utf8.c_str(), "utf-8"));
    return text ? std::string(text.get()) : std::string(value);
}

std::string content_type_charset(std::string_view content_type) {
    if (content_type.find("charset") == std::string_view::npos &&
        content_type.find("CHARSET") == std::string_view::npos)
        return "";
    (void)charset_known("UTF-8");
    std::string value(content_type);
    GMimeContentType* ct = g_mime_content_type_parse(decode_options(), value.c_str());
    if (!ct) return "";
    const char* charset = g_mime_content_type_get_parameter(ct, "charset");
    std::string result = charset ? charset : "";
    g_object_unref(ct);
    return result;
}

}  // namespace pelm
