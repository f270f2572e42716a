#include "text/mime_body.h"

#include <gmime/gmime.h>

#include <cstdio>
#include <memory>
#include <utility>

#include "text/charset.h"
#include "text/header_text.h"

namespace pelm {
namespace {

// Parts nested deeper than this are named, not shown: a hostile message may nest
// thousands of levels.
constexpr int MAX_DEPTH = 64;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_name(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (lower(line[i]) != name[i]) return false;
    return true;
}

// The header block cut into fields: a line and the folded lines after it.
std::vector<std::string_view> fields_of(std::string_view headers) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = start;
        do {
            std::size_t nl = headers.find('\n', end);
            end = nl == std::string_view::npos ? headers.size() : nl + 1;
        } while (end < headers.size() && (headers[end] == ' ' || headers[end] == '\t'));
        fields.push_back(headers.substr(start, end - start));
        start = end;
    }
    return fields;
}

std::string_view field_value(std::string_view field) {
    std::size_t colon = field.find(':');
    return colon == std::string_view::npos ? std::string_view() : field.substr(colon + 1);
}

std::string_view line_end_of(std::string_view field) {
    if (field.size() >= 2 && field.substr(field.size() - 2) == "\r\n") return "\r\n";
    if (!field.empty() && field.back() == '\n') return "\n";
    return "";
}

std::string shown_field(std::string_view field, std::string_view fallback) {
    std::size_t colon = field.find(':');
    std::size_t blank = field.find_first_of(" \t");
    // Not a header ("From " lines, garbage): shown as it stands, bad bytes aside.
    if (colon == std::string_view::npos || (blank != std::string_view::npos && blank < colon))
        return has_8bit(field) ? to_terminal(field, fallback) : std::string(field);
    std::string_view end = line_end_of(field);
    std::string_view value = field.substr(colon + 1, field.size() - colon - 1 - end.size());
    std::string out(field.substr(0, colon + 1));
    out += shown_header(value, fallback);
    out += end;
    return out;
}

std::string headers_as_shown(std::string_view headers, std::string_view fallback) {
    std::string out;
    for (std::string_view field : fields_of(headers))
        out += header_needs_decoding(field) ? shown_field(field, fallback) : std::string(field);
    return out;
}

std::string declared_charset(std::string_view headers) {
    for (std::string_view field : fields_of(headers))
        if (starts_with_name(field, "content-type")) return content_type_charset(field_value(field));
    return "";
}

// Where the charset parameter's value lies in a Content-Type field: [first, last), or
// first == npos. A quoted value includes its quotes.
std::pair<std::size_t, std::size_t> charset_value_span(std::string_view field) {
    constexpr std::string_view name = "charset";
    constexpr std::size_t none = std::string_view::npos;
    std::size_t colon = field.find(':');
    if (colon == none) return {none, 0};
    for (std::size_t at = colon + 1; at + name.size() <= field.size(); ++at) {
        char before = field[at - 1];
        if (before != ';' && before != ' ' && before != '\t' && before != '\n') continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(field[at + i]) == name[i];
        if (!same) continue;
        std::size_t i = at + name.size();
        while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
        if (i >= field.size() || field[i] != '=') continue;
        ++i;
        while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
        std::size_t end = i;
        if (end < field.size() && field[end] == '"') {
            std::size_t close = field.find('"', end + 1);
            end = close == std::string_view::npos ? end : close + 1;
        } else {
            while (end < field.size() && std::string_view("; \t\r\n(").find(field[end]) == none)
                ++end;
        }
        if (end == i) return {none, 0};
        return {i, end};
    }
    return {none, 0};
}

// What a text body shown decoded is, as its headers should say: the transfer encoding
// undone (then the text shown is 8-bit or plain 7-bit text), the charset it was
// converted to (empty: as declared).
struct shown_form_t {
    bool decoded = false;
    bool eight_bit = false;
    std::string charset;
};

// The shown header block with its Content-Transfer-Encoding and the Content-Type's
// charset telling what is shown below them rather than what is stored: a reader who sees
// "base64" above plain text, or "iso-8859-1" above text in UTF-8, is misled. Every other
// byte of the block stays as it was.
std::string describing_shown(std::string_view headers, const shown_form_t& form) {
    if (!form.decoded && form.charset.empty()) return std::string(headers);
    std::string out;
    for (std::string_view field : fields_of(headers)) {
        std::size_t colon = field.find(':');
        if (form.decoded && starts_with_name(field, "content-transfer-encoding")) {
            out += field.substr(0, colon + 1);
            out += form.eight_bit ? " 8bit" : " 7bit";
            out += line_end_of(field);
            continue;
        }
        auto [first, last] = starts_with_name(field, "content-type")
                                 ? charset_value_span(field)
                                 : std::pair{std::string_view::npos, std::size_t{0}};
        if (form.charset.empty() || first == std::string_view::npos) {
            out += field;
            continue;
        }
        out += field.substr(0, first);
        out += form.charset;
        out += field.substr(last);
    }
    return out;
}

struct g_unref_t {
    void operator()(void* p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T>
using g_ref_t = std::unique_ptr<T, g_unref_t>;

std::string size_text(gint64 bytes) {
    if (bytes < 1024) return std::to_string(static_cast<long long>(bytes)) + " bytes";
    if (bytes < 1024 * 1024)
        return std::to_string(static_cast<long long>((bytes + 512) / 1024)) + " KB";
    // Tenths of a megabyte, rounded as printf rounds them; the string is sized to the text.
    const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::string text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.1f MB", mb)), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.1f MB", mb);
    return text;
}

std::string type_text(GMimeObject* object) {
    GMimeContentType* ct = g_mime_object_get_content_type(object);
    if (!ct) return "text/plain";
    const char* type = g_mime_content_type_get_media_type(ct);
    const char* sub = g_mime_content_type_get_media_subtype(ct);
    std::string text = std::string(type ? type : "text") + "/" + (sub ? sub : "plain");
    for (char& c : text) c = lower(c);
    return text;
}

std::string bytes_of(GMimeStream* mem) {
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// The decoded content of a leaf part (transfer encoding undone; charset untouched). When
// decoding leaves nothing of a part that has content (junk where base64 should be), the
// stored content tells the reader more (*as_stored is then set).
std::string content_of(GMimePart* part, bool* as_stored = nullptr) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    g_ref_t<GMimeStream> mem(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, mem.get());
    std::string decoded = bytes_of(mem.get());
    GMimeStream* stored = g_mime_data_wrapper_get_stream(content);
    if (!decoded.empty() || !stored) return decoded;
    if (as_stored) *as_stored = true;
    g_ref_t<GMimeStream> raw(g_mime_stream_mem_new());
    g_mime_stream_reset(stored);
    g_mime_stream_write_to_stream(stored, raw.get());
    g_mime_stream_reset(stored);
    return bytes_of(raw.get());
}

// "[-- 2: application/pdf, report.pdf, 120 KB --]"
std::string part_line(std::string_view number, GMimeObject* object, std::string_view note) {
    std::string line = "[-- " + std::string(number) + ": " + type_text(object);
    if (GMIME_IS_PART(object)) {
        const char* name = g_mime_part_get_filename(GMIME_PART(object));
        if (name && *name) line += ", " + utf8_to_terminal(name);
        line += ", " + size_text(static_cast<gint64>(content_of(GMIME_PART(object)).size()));
    }
    if (!note.empty()) line += ", " + std::string(note);
    return line + " --]\n";
}

void add_text(std::vector<shown_piece_t>& out, std::string text, bool html = false) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (!html && !out.empty() && !out.back().html) {
        out.back().text += text;
        return;
    }
    out.push_back({std::move(text), html});
}

class walker_t {
public:
    std::vector<shown_piece_t> pieces;

    void show(GMimeObject* object, const std::string& number, int depth) {
        // The one part of a message that is not multipart is its part 1.
        const std::string named = number.empty() ? "1" : number;
        if (depth > MAX_DEPTH) {
            add_text(pieces, part_line(named, object, "nested too deeply"));
            return;
        }
        if (GMIME_IS_MULTIPART(object))
            show_multipart(GMIME_MULTIPART(object), number, depth);
        else if (GMIME_IS_MESSAGE_PART(object)) {
            // An enclosed message is marked off from the text before it.
            add_text(pieces, "\n" + part_line(named, object, ""));
            show_message(g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)), number, depth);
        }
        else if (GMIME_IS_PART(object) && is_text(object))
            show_text(GMIME_PART(object));
        else
            add_text(pieces, part_line(named, object, ""));
    }

    void show_message(GMimeMessage* message, const std::string& number, int depth) {
        if (!message) return;
        g_ref_t<GMimeStream> mem(g_mime_stream_mem_new());
        GMimeHeaderList* list = g_mime_object_get_header_list(GMIME_OBJECT(message));
        if (list) g_mime_header_list_write_to_stream(list, nullptr, mem.get());
        std::string headers = bytes_of(mem.get());
        add_text(pieces, headers_as_shown(headers, declared_charset(headers)) + "\n");
        GMimeObject* body = g_mime_message_get_mime_part(message);
        if (body) show(body, number, depth + 1);
    }

    // How a body shown from object differs from it as stored (shown: the text shown of
    // it). Only a single text part has headers of its own above it: those of the message.
    shown_form_t form_of(GMimeObject* object, std::string_view shown) const {
        shown_form_t form;
        if (!GMIME_IS_PART(object) || !is_text(object)) return form;
        GMimeContentEncoding encoding = g_mime_part_get_content_encoding(GMIME_PART(object));
        form.decoded = !text_as_stored_ && (encoding == GMIME_CONTENT_ENCODING_BASE64 ||
                       encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE ||
                       encoding == GMIME_CONTENT_ENCODING_UUENCODE);
        form.eight_bit = has_8bit(shown);
        // Text that stayed ASCII reads the same in any set the part may declare.
        const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
        if (form.eight_bit && charset && *charset && !same_charset(charset, terminal_charset()))
            form.charset = terminal_charset();
        return form;
    }

private:
    bool text_as_stored_ = false;  // the last text part shown could not be decoded

    static bool is_text(GMimeObject* object) {
        GMimeContentType* ct = g_mime_object_get_content_type(object);
        return !ct || g_mime_content_type_is_type(ct, "text", "*");
    }
    static bool is_type(GMimeObject* object, const char* type, const char* sub) {
        GMimeContentType* ct = g_mime_object_get_content_type(object);
        return ct && g_mime_content_type_is_type(ct, type, sub);
    }

    void show_text(GMimePart* part) {
        const char* charset =
            g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
        std::string text = to_terminal(content_of(part, &text_as_stored_), charset ? charset : "");
        add_text(pieces, std::move(text), is_type(GMIME_OBJECT(part), "text", "html"));
    }

    // The plain text if there is one, else the HTML, else the first part.
    static int alternative_choice(GMimeMultipart* multipart) {
        int count = g_mime_multipart_get_count(multipart);
        for (const char* sub : {"plain", "html"})
            for (int i = 0; i < count; ++i)
                if (is_type(g_mime_multipart_get_part(multipart, i), "text", sub)) return i;
        return count > 0 ? 0 : -1;
    }

    void show_multipart(GMimeMultipart* multipart, const std::string& number, int depth) {
        std::string prefix = number.empty() ? "" : number + ".";
        if (is_type(GMIME_OBJECT(multipart), "multipart", "alternative")) {
            int choice = alternative_choice(multipart);
            if (choice >= 0)
                show(g_mime_multipart_get_part(multipart, choice),
                     prefix + std::to_string(choice + 1), depth + 1);
            return;
        }
        int count = g_mime_multipart_get_count(multipart);
        // Without parts (no boundary, or none found) the text is all in the prologue.
        if (count == 0) {
            const char* prologue = g_mime_multipart_get_prologue(multipart);
            if (prologue && *prologue) add_text(pieces, to_terminal(prologue, ""));
        }
        for (int i = 0; i < count; ++i)
            show(g_mime_multipart_get_part(multipart, i), prefix + std::to_string(i + 1),
                 depth + 1);
    }
};

}  // namespace

std::string shown_headers(std::string_view headers) {
    if (!text_on()) return std::string(headers);
    return headers_as_shown(headers, declared_charset(headers));
}

shown_message_t shown_message(std::string_view headers, std::string_view body) {
    shown_message_t shown;
    shown.headers = shown_headers(headers);
    if (!text_on() || !declares_mime(headers)) return shown;
    (void)charset_known("UTF-8");  // initialises the library
    std::string whole(headers);
    whole += "\n";
    whole.append(body);
    g_ref_t<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(whole.data(), whole.size()));
    g_ref_t<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    g_ref_t<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message) return shown;
    GMimeObject* top = g_mime_message_get_mime_part(message.get());
    if (!top) return shown;
    walker_t walker;
    walker.show(top, "", 0);
    // Nothing readable found: the stored body tells more than an empty screen.
    if (walker.pieces.empty()) return shown;
    if (walker.pieces.size() == 1)
        shown.headers =
            describing_shown(shown.headers, walker.form_of(top, walker.pieces[0].text));
    shown.body = std::move(walker.pieces);
    shown.mime = true;
    return shown;
}

}  // namespace pelm
