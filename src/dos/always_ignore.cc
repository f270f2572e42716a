#include "dos/always_ignore.h"

#include "folder/folder.h"

#include "settings/settings.h"

namespace pelm {
namespace {

// Folds only A to Z, so the result does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool is_word_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

bool holds_word(std::string_view value, std::string_view word) {
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && is_word_separator(value[i])) ++i;
        std::size_t start = i;
        while (i < value.size() && !is_word_separator(value[i])) ++i;
        // Whole words must match: "pipes" does not count as pipe. Separators at the end of the
        // value leave i equal to start, and that empty piece is skipped.
        if (i > start && same_word(value.substr(start, i - start), word)) return true;
    }
    return false;
}

}  // namespace

std::uint32_t outside_header_flags(std::string_view use) {
    auto value = get_var("alwaysignore");
    if (value && holds_word(*value, use)) return 0;
    return NO_IGNORE;
}

}  // namespace pelm
