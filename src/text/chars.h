// Small character and string tests shared by the parsers: byte tests in the C locale,
// never the host's, so that a folder reads the same everywhere. Pure, header only.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace pelm {

// A blank or a tab.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// White space of the C locale: blank, tab, newline, CR, form feed, vertical tab.
inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first byte decides for nearly every line the loader looks at, before any call.
inline bool starts_with(std::string_view s, std::string_view prefix) {
    if (prefix.empty()) return true;
    return s.size() >= prefix.size() && s[0] == prefix[0] &&
           std::memcmp(s.data(), prefix.data(), prefix.size()) == 0;
}

// A path from the root: "/" or "\" first, or a drive letter with its separator ("C:/").
inline bool is_absolute(std::string_view p) {
    if (!p.empty() && (p[0] == '/' || p[0] == '\\')) return true;
    return p.size() >= 3 && p[1] == ':' && (p[2] == '/' || p[2] == '\\');
}

// A copy of text with A-Z lowered; every other byte as it was.
inline std::string lower_case(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

}  // namespace pelm
