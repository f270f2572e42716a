#include "text/charset.h"

#include <gmime/gmime.h>

#include <cerrno>
#include <map>
#include <memory>


namespace pelm {
namespace {

// Names the converter knows under another spelling ("utf8", "latin1", "x-unknown").
std::string canonical(std::string_view charset) {
    static const bool ready = [] {
        g_mime_init();
        return true;
    }();
    (void)ready;
    std::string name(charset);
    const char* iconv_name = g_mime_charset_iconv_name(name.c_str());
    return iconv_name ? iconv_name : name;
}

// The converter's name for a charset, in capitals: two spellings of one set compare equal.
std::string upper_canonical(std::string_view name) {
    std::string n = canonical(name);
    for (char& c : n) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return n;
}

bool is_utf8_name(std::string_view name) {
    std::string n = upper_canonical(name);
    return n == "UTF-8" || n == "UTF8";
}

bool is_ascii_name(std::string_view name) {
    std::string n = upper_canonical(name);
    return n == "US-ASCII" || n == "ASCII" || n == "ANSI_X3.4-1968";
}

// Converters opened once per (to, from) pair: opening one costs more than a short
// conversion. A pair that cannot be opened is remembered as such.
struct converter_t {
    GIConv cd = reinterpret_cast<GIConv>(-1);
    ~converter_t() {
        if (cd != reinterpret_cast<GIConv>(-1)) g_iconv_close(cd);
    }
};

GIConv converter(const std::string& to, std::string_view from) {
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<converter_t>> cache;
    // Charset names come from messages; a flood of odd ones must not grow the cache.
    if (cache.size() > 64) cache.clear();
    auto key = std::make_pair(to, canonical(from));
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto c = std::make_unique<converter_t>();
        if (key.second.size() < 64) c->cd = g_iconv_open(to.c_str(), key.second.c_str());
        it = cache.emplace(key, std::move(c)).first;
    }
    GIConv cd = it->second->cd;
    if (cd != reinterpret_cast<GIConv>(-1)) g_iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}

// The bytes through cd; where the input cannot be converted, "?" and the converter skips
// `skip` of it (one byte of bad input, or one character it cannot show).
std::string convert(GIConv cd, std::string_view bytes, bool skip_character) {
    std::string out;
    out.reserve(bytes.size() + 16);
    gchar* in = const_cast<gchar*>(bytes.data());
    gsize in_left = bytes.size();
    std::string buf(4096, '\0');
    while (in_left > 0) {
        gchar* o = buf.data();
        gsize o_left = buf.size();
        gsize r = g_iconv(cd, &in, &in_left, &o, &o_left);
        out.append(buf.data(), static_cast<std::size_t>(o - buf.data()));
        if (r != static_cast<gsize>(-1)) continue;
        if (errno == E2BIG) continue;
        // A character the target cannot show, or bad or cut-off input: one "?" for it.
        out += '?';
        gsize skip = 1;
        if (skip_character) {
            unsigned char c = static_cast<unsigned char>(*in);
            skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (skip > in_left) skip = in_left;
        }
        in += skip;
        in_left -= skip;
        g_iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    gchar* o = buf.data();
    gsize o_left = buf.size();
    g_iconv(cd, nullptr, nullptr, &o, &o_left);
    out.append(buf.data(), static_cast<std::size_t>(o - buf.data()));
    return out;
}

// UTF-8 with "?" for each byte that is not part of a valid sequence.
std::string valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const gchar* p = bytes.data();
    const gchar* end = p + bytes.size();
    while (p < end) {
        const gchar* bad = nullptr;
        g_utf8_validate(p, end - p, &bad);
        out.append(p, static_cast<std::size_t>(bad - p));
        if (bad >= end) break;
        // A NUL byte is valid text here, however the validator sees it.
        out += *bad == '\0' ? '\0' : '?';
        p = bad + 1;
    }
    return out;
}

std::string valid_ascii(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return out;
}

}  // namespace

bool charset_known(std::string_view charset) {
    if (charset.empty() || charset.size() >= 64) return false;
    return converter("UTF-8", charset) != reinterpret_cast<GIConv>(-1);
}

bool same_charset(std::string_view a, std::string_view b) {
    return upper_canonical(a) == upper_canonical(b);
}

std::string to_utf8(std::string_view bytes, std::string_view charset) {
    if (!has_8bit(bytes)) return std::string(bytes);
    if (charset.empty() || !charset_known(charset)) charset = terminal_charset();
    if (charset.empty() || is_ascii_name(charset)) return valid_ascii(bytes);
    if (is_utf8_name(charset)) return valid_utf8(bytes);
    GIConv cd = converter("UTF-8", charset);
    if (cd == reinterpret_cast<GIConv>(-1)) return valid_ascii(bytes);
    return convert(cd, bytes, false);
}

std::string utf8_to_terminal(std::string_view utf8) {
    if (!has_8bit(utf8) || terminal_utf8()) return std::string(utf8);
    GIConv cd = converter(terminal_charset(), "UTF-8");
    if (cd == reinterpret_cast<GIConv>(-1)) return valid_ascii(utf8);
    return convert(cd, utf8, true);
}

std::string to_terminal(std::string_view bytes, std::string_view charset) {
    if (!has_8bit(bytes)) return std::string(bytes);
    if (terminal_utf8()) return to_utf8(bytes, charset);
    return utf8_to_terminal(to_utf8(bytes, charset));
}

}  // namespace pelm
