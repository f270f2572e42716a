#include "text/key_notation.h"

#include <cstddef>

namespace pelm {
namespace {

// The character after "\C", or -1 when that pair stands for nothing.
int control_of(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return c & 31;
    switch (c) {
    case '[': case '\\': case ']': case '^': case '_': return c & 31;
    case '?': return 127;
    case '~': return 30;
    case '/': return 31;
    default: return -1;
    }
}

int simple_escape(char c) {
    switch (c) {
    case 'E': return 27;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case '\\': return '\\';
    default: return -1;
    }
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

bool is_control(unsigned char c) { return c < 32 || c == 127; }

char control_letter(unsigned char c) { return c == 127 ? '?' : static_cast<char>(c + 64); }

void decode_keys(std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i++];
            continue;
        }
        char next = text[i + 1];
        if (int c = simple_escape(next); c >= 0) {
            out += static_cast<char>(c);
            i += 2;
        } else if (next == 'C' && i + 2 < text.size() && control_of(text[i + 2]) >= 0) {
            out += static_cast<char>(control_of(text[i + 2]));
            i += 3;
        } else if (is_octal(next)) {
            std::size_t end = i + 1;
            int value = 0;
            while (end < text.size() && end < i + 4 && is_octal(text[end]))
                value = value * 8 + (text[end++] - '0');
            if (value >= 1 && value <= 255) {
                out += static_cast<char>(value);
            } else {
                out.append(text, i, end - i);
            }
            i = end;
        } else {
            // Kept as written; the character after it is looked at again on its own.
            out += text[i++];
        }
    }
    text = std::move(out);
}

std::string encode_keys(std::string_view text, key_form_t form) {
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        case 27: out += "\\E"; continue;
        default: break;
        }
        if (is_control(c)) {
            out += form == key_form_t::caret ? "^" : "\\C";
            out += control_letter(c);
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace pelm
