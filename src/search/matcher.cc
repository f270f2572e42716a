#include "search/matcher.h"

#include "text/text.h"

namespace pelm {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lowers the bracket expression that starts at p[i] (just after its "[") into out, the
// index after it. A backslash there is a member like any other, so every letter is
// lowered; "]" first in the list is a member, and a class name ("[:alpha:]") is taken
// whole, its "]" not ending the list.
std::size_t lower_bracket(std::string_view p, std::size_t i, std::string& out) {
    if (i < p.size() && p[i] == '^') out += p[i++];
    if (i < p.size() && p[i] == ']') out += p[i++];
    while (i < p.size()) {
        char c = p[i++];
        out += lower(c);
        if (c == ']') return i;
        if (c == '[' && i < p.size() && (p[i] == ':' || p[i] == '.' || p[i] == '=')) {
            std::size_t close = p.find(std::string{p[i], ']'}, i + 1);
            std::size_t end = close == std::string_view::npos ? p.size() : close + 2;
            for (; i < end; ++i) out += lower(p[i]);
        }
    }
    return i;
}

// The pattern with its letters lower-cased but those an escape names: "\W", "\S", "\B"
// mean something else in lower case.
std::string lower_pattern(std::string_view p) {
    std::string out;
    out.reserve(p.size());
    std::size_t i = 0;
    while (i < p.size()) {
        char c = p[i++];
        if (c == '\\' && i < p.size()) {
            out += c;
            out += p[i++];
        } else if (c == '[') {
            out += c;
            i = lower_bracket(p, i, out);
        } else {
            out += lower(c);
        }
    }
    return out;
}

}  // namespace

std::string lower_text(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lower(c);
    return out;
}

std::string pick_pattern(std::string_view expression, bool ignore_case) {
    if (!expression.empty() && expression[0] == '\\') expression.remove_prefix(1);
    return ignore_case ? lower_pattern(expression) : std::string(expression);
}

bool text_matches(const platform::ere_t& re, std::string_view text, bool ignore_case) {
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    }
    if (!ignore_case) return re.search(text);
    return re.search(lower_text(text)) || (has_8bit(text) && re.search_folded(text));
}

void pick_folding(platform::ere_t& re, std::string_view expression, bool ignore_case) {
    if (ignore_case && terminal_utf8()) (void)re.compile_folded(pick_pattern(expression, false));
}

}  // namespace pelm
