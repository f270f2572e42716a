// glob_match: a text against a shell-style pattern, walking both together.
#include "dos/glob.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {
namespace {

bool match(std::string_view text, std::string_view pattern);

// One member of a set: an ordinary character, or the character after a backslash.
// None when the pattern ends first.
std::optional<unsigned char> set_member(std::string_view set, std::size_t* i) {
    if (*i >= set.size()) return std::nullopt;
    if (set[*i] == '\\') ++*i;
    if (*i >= set.size()) return std::nullopt;
    return static_cast<unsigned char>(set[(*i)++]);
}

// The set that follows a "[": whether c is in it, and how many pattern characters it
// takes up to and including the "]". None when it never matches (unclosed, or a range
// whose upper end is missing).
std::optional<std::size_t> match_set(std::string_view set, unsigned char c, bool* hit) {
    *hit = false;
    std::size_t i = 0;
    while (i < set.size() && set[i] != ']') {
        std::optional<unsigned char> low = set_member(set, &i);
        if (!low) return std::nullopt;
        if (i < set.size() && set[i] == '-') {
            ++i;
            if (i >= set.size() || set[i] == ']') return std::nullopt;
            std::optional<unsigned char> high = set_member(set, &i);
            if (!high) return std::nullopt;
            if (*low <= c && c <= *high) *hit = true;
        } else if (*low == c) {
            *hit = true;
        }
    }
    if (i >= set.size()) return std::nullopt;
    return i + 1;
}

// The alternatives of the braces that open the pattern, and the position after their "}".
// None when the braces are never closed.
std::optional<std::size_t> split_braces(std::string_view pattern,
                                        std::vector<std::string_view>* alternatives) {
    int depth = 0;
    std::size_t start = 1;
    for (std::size_t i = 1; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\\') {
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && depth > 0) {
            --depth;
        } else if (c == '}') {
            alternatives->push_back(pattern.substr(start, i - start));
            return i + 1;
        } else if (c == ',' && depth == 0) {
            alternatives->push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    return std::nullopt;
}

// Each alternative, last first, followed by the rest of the pattern after the braces.
bool match_braces(std::string_view text, std::string_view pattern) {
    std::vector<std::string_view> alternatives;
    std::optional<std::size_t> after = split_braces(pattern, &alternatives);
    if (!after) return false;
    std::string_view rest = pattern.substr(*after);
    for (auto alt = alternatives.rbegin(); alt != alternatives.rend(); ++alt) {
        std::string candidate(*alt);
        candidate += rest;
        if (match(text, candidate)) return true;
    }
    return false;
}

bool match(std::string_view text, std::string_view pattern) {
    for (;;) {
        if (pattern.empty()) return text.empty();
        char p = pattern[0];
        if (text.empty()) {
            if (pattern == "*") return true;
            return p == '{' && match_braces(text, pattern);
        }
        switch (p) {
        case '\\': {
            // A backslash at the very end stands for itself.
            char want = pattern.size() > 1 ? pattern[1] : '\\';
            if (text[0] != want) return false;
            pattern.remove_prefix(pattern.size() > 1 ? 2 : 1);
            break;
        }
        case '?':
            pattern.remove_prefix(1);
            break;
        case '*': {
            if (pattern.size() == 1) return true;
            // "*" may take all of the text, so the empty rest is tried last: "*{,x}"
            // matches "ab".
            std::string_view rest = pattern.substr(1);
            for (std::size_t at = 0; at <= text.size(); ++at)
                if (match(text.substr(at), rest)) return true;
            return false;
        }
        case '[': {
            bool hit = false;
            std::optional<std::size_t> used =
                match_set(pattern.substr(1), static_cast<unsigned char>(text[0]), &hit);
            if (!used || !hit) return false;
            pattern.remove_prefix(1 + *used);
            break;
        }
        case '{':
            return match_braces(text, pattern);
        default:
            if (text[0] != p) return false;
            pattern.remove_prefix(1);
            break;
        }
        text.remove_prefix(1);
    }
}

}  // namespace

bool glob_match(std::string_view text, std::string_view pattern) { return match(text, pattern); }

}  // namespace pelm
