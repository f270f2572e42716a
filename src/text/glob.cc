// glob_match: a text against a shell-style pattern, walking both together.
#include "text/glob.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {
namespace {

// A star that found no place for the rest of the pattern anywhere in the text ends the
// whole match: an earlier star that took more text would leave the later one less. This
// keeps patterns with many stars from taking exponential time.
enum class result_t { yes, no, abort };

result_t match(std::string_view text, std::string_view pattern);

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
// Alternatives differ in length, so a star's give-up inside one says nothing about the
// others.
result_t match_braces(std::string_view text, std::string_view pattern) {
    std::vector<std::string_view> alternatives;
    std::optional<std::size_t> after = split_braces(pattern, &alternatives);
    if (!after) return result_t::no;
    std::string_view rest = pattern.substr(*after);
    for (auto alt = alternatives.rbegin(); alt != alternatives.rend(); ++alt) {
        std::string candidate(*alt);
        candidate += rest;
        if (match(text, candidate) == result_t::yes) return result_t::yes;
    }
    return result_t::no;
}

result_t to_result(bool b) { return b ? result_t::yes : result_t::no; }

result_t match(std::string_view text, std::string_view pattern) {
    for (;;) {
        if (pattern.empty()) return to_result(text.empty());
        char p = pattern[0];
        if (text.empty()) {
            if (pattern == "*") return result_t::yes;
            return p == '{' ? match_braces(text, pattern) : result_t::no;
        }
        switch (p) {
        case '\\': {
            // A backslash at the very end stands for itself.
            char want = pattern.size() > 1 ? pattern[1] : '\\';
            if (text[0] != want) return result_t::no;
            pattern.remove_prefix(pattern.size() > 1 ? 2 : 1);
            break;
        }
        case '?':
            pattern.remove_prefix(1);
            break;
        case '*': {
            if (pattern.size() == 1) return result_t::yes;
            // "*" may take all of the text, so the empty rest is tried last: "*{,x}"
            // matches "ab".
            std::string_view rest = pattern.substr(1);
            for (std::size_t at = 0; at <= text.size(); ++at) {
                result_t r = match(text.substr(at), rest);
                if (r != result_t::no) return r;
            }
            return result_t::abort;
        }
        case '[': {
            bool hit = false;
            std::optional<std::size_t> used =
                match_set(pattern.substr(1), static_cast<unsigned char>(text[0]), &hit);
            if (!used || !hit) return result_t::no;
            pattern.remove_prefix(1 + *used);
            break;
        }
        case '{':
            return match_braces(text, pattern);
        default:
            if (text[0] != p) return result_t::no;
            pattern.remove_prefix(1);
            break;
        }
        text.remove_prefix(1);
    }
}

}  // namespace

bool glob_match(std::string_view text, std::string_view pattern) {
    return match(text, pattern) == result_t::yes;
}

}  // namespace pelm
