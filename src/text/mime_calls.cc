// The program's side of the text services: the locale's choice, and every routine that
// needs the MIME library passed to the MIME module, loaded at the first text that needs
// it. Text with nothing to decode (ASCII, no encoded words, no MIME headers) is answered
// here, so plain mail never loads the module.
#include <algorithm>

#include "base/base.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/locale.h"
#include "platform/module.h"
#include "text/text.h"
#include "text/mime_module.h"

namespace pelm {
namespace {

struct text_state_t {
    bool on = false;      // a locale other than C/POSIX (and the module could be loaded)
    std::string charset;  // the terminal's set
    bool utf8 = false;    // the terminal's set is UTF-8
};

text_state_t text_state;

// "UTF-8", "utf8", "UTF_8" alike.
bool is_utf8_name(std::string_view name) {
    std::string n;
    for (char c : name)
        if (c != '-' && c != '_') n += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return n == "UTF8";
}

// Where the module is: built beside the program in its build tree (a test program there
// too); installed under the library directory, looked for relative to the program first
// so that an installation moved whole still finds it.
std::string module_path() {
    if (platform::program_within(PELM_BUILD_DIR))
        return std::string(PELM_BUILD_DIR) + "/" + MIME_MODULE_FILE;
    std::string beside = platform::beside_program(PELM_MIME_FROM_BIN);
    if (!beside.empty()) {
        std::string path = beside + "/" + MIME_MODULE_FILE;
        if (platform::file_status(path)) return path;
    }
    return std::string(PELM_MIME_DIR) + "/" + MIME_MODULE_FILE;
}

const mime_calls_t* load_calls() {
    std::string path = module_path();
    std::string error;
    void* module = platform::load_module(path, &error);
    const mime_calls_t* calls = nullptr;
    if (module) {
        auto get =
            reinterpret_cast<mime_calls_fn>(platform::module_symbol(module, MIME_CALLS_SYMBOL));
        calls = get ? get() : nullptr;
        if (!calls || calls->version != MIME_CALLS_VERSION || calls->size != sizeof(mime_calls_t)) {
            error = path + ": not the module of this program";
            calls = nullptr;
        }
    }
    if (!calls) {
        // Mail is then shown as stored, as under the C locale.
        print_err("pelm: cannot load the MIME module: " + error + "; messages are shown as stored\n");
        text_state.on = false;
        return nullptr;
    }
    calls->start(text_state.charset, text_state.utf8);
    return calls;
}

// The module's table, loaded at the first call; null when it could not be loaded.
const mime_calls_t* calls() {
    static const mime_calls_t* loaded = load_calls();
    return loaded;
}

bool ascii_only(std::string_view text) { return !has_8bit(text); }

}  // namespace

void init_text() {
    text_state.charset = platform::locale_charset_init();
    text_state.on = !text_state.charset.empty();
    text_state.utf8 = text_state.on && is_utf8_name(text_state.charset);
}

bool text_on() { return text_state.on; }

const std::string& terminal_charset() { return text_state.charset; }

bool terminal_utf8() { return text_state.utf8; }

bool charset_known(std::string_view charset) {
    if (charset.empty() || charset.size() >= 64) return false;
    const mime_calls_t* c = calls();
    return c && c->charset_known(charset);
}

bool same_charset(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const mime_calls_t* c = calls();
    return c && c->same_charset(a, b);
}

std::string to_terminal(std::string_view bytes, std::string_view charset) {
    if (ascii_only(bytes)) return std::string(bytes);
    const mime_calls_t* c = calls();
    return c ? c->to_terminal(bytes, charset) : std::string(bytes);
}

std::string to_utf8(std::string_view bytes, std::string_view charset) {
    if (ascii_only(bytes)) return std::string(bytes);
    const mime_calls_t* c = calls();
    return c ? c->to_utf8(bytes, charset) : std::string(bytes);
}

std::string utf8_to_terminal(std::string_view utf8) {
    if (ascii_only(utf8) || text_state.utf8) return std::string(utf8);
    const mime_calls_t* c = calls();
    return c ? c->utf8_to_terminal(utf8) : std::string(utf8);
}

std::string shown_header(std::string_view raw, std::string_view fallback_charset) {
    if (!text_on() || !header_needs_decoding(raw)) return std::string(raw);
    const mime_calls_t* c = calls();
    return c ? c->shown_header(raw, fallback_charset) : std::string(raw);
}

std::string shown_address_list(std::string_view raw) {
    if (!text_on() || !header_needs_decoding(raw)) return std::string(raw);
    const mime_calls_t* c = calls();
    return c ? c->shown_address_list(raw) : std::string(raw);
}

std::string encoded_header(std::string_view value, bool address_list) {
    if (!text_on() || ascii_only(value)) return std::string(value);
    const mime_calls_t* c = calls();
    return c ? c->encoded_header(value, address_list) : std::string(value);
}

std::string content_type_charset(std::string_view content_type) {
    if (content_type.find("charset") == std::string_view::npos &&
        content_type.find("CHARSET") == std::string_view::npos)
        return "";
    const mime_calls_t* c = calls();
    return c ? c->content_type_charset(content_type) : "";
}

shown_message_t shown_message(std::string_view headers, std::string_view body) {
    if (!text_on() || (!header_needs_decoding(headers) && !declares_mime(headers)))
        return {std::string(headers), false, {}};
    const mime_calls_t* c = calls();
    return c ? c->shown_message(headers, body) : shown_message_t{std::string(headers), false, {}};
}

std::string shown_headers(std::string_view headers) {
    if (!text_on() || !header_needs_decoding(headers)) return std::string(headers);
    const mime_calls_t* c = calls();
    return c ? c->shown_headers(headers) : std::string(headers);
}

// Outside UTF-8, and for ASCII text, a byte is a character of one cell.
glyph_t glyph_at(std::string_view text, std::size_t i) {
    if (!text_on() || !text_state.utf8 || static_cast<unsigned char>(text[i]) < 0x80) return {};
    const mime_calls_t* c = calls();
    return c ? c->glyph_at(text, i) : glyph_t{};
}

std::size_t text_cells(std::string_view text) {
    if (!text_on() || !text_state.utf8 || ascii_only(text)) return text.size();
    const mime_calls_t* c = calls();
    return c ? c->text_cells(text) : text.size();
}

std::size_t cut_to_cells(std::string_view text, std::size_t max_cells) {
    if (!text_on() || !text_state.utf8 || ascii_only(text))
        return std::min(text.size(), max_cells);
    const mime_calls_t* c = calls();
    return c ? c->cut_to_cells(text, max_cells) : std::min(text.size(), max_cells);
}

std::size_t cut_to_bytes(std::string_view text, std::size_t max_bytes) {
    if (!text_on() || !text_state.utf8 || text.size() <= max_bytes || ascii_only(text))
        return std::min(text.size(), max_bytes);
    const mime_calls_t* c = calls();
    return c ? c->cut_to_bytes(text, max_bytes) : std::min(text.size(), max_bytes);
}

}  // namespace pelm
