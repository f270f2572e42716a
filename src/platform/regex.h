// Extended (egrep-style) regular expressions: alternation, grouping, "*" "+" "?", counted
// repetition, bracket classes, anchors, "." and backslash escapes.
// Host decisions: RE2 in its POSIX syntax mode, Latin-1 so that every byte is one
// character, "^" and "$" at line ends, and no "." or negated class matching a newline
// (as regcomp's REG_NEWLINE). Matching takes time linear in the text, whatever the
// pattern: no back-references. A repetition count above 1000 (or nested counts whose
// product is) and a pattern whose compiled form would pass a fixed memory budget are
// refused as too complex. \w, \s, \b, \< and \> (as in GNU regcomp) and \d are
// understood; a backslash inside a bracket expression is a member of it, as POSIX says. A
// NUL byte in the text is an ordinary byte. The library's own diagnostics are never shown.
#pragma once

#include <memory>
#include <string_view>

namespace pelm::platform {

enum class ere_compile_t {
    ok,
    invalid,      // not a valid expression (or it holds a NUL byte)
    too_complex,  // valid, but past the limits on repetition or size
};

class ere_t {
public:
    ere_t();
    ~ere_t();
    ere_t(ere_t&&) noexcept;
    ere_t& operator=(ere_t&&) noexcept;
    ere_t(const ere_t&) = delete;
    ere_t& operator=(const ere_t&) = delete;

    // Compiles pattern, replacing what was compiled before (its folded form too). Unless
    // ok, nothing is compiled then.
    [[nodiscard]] ere_compile_t compile(std::string_view pattern);
    // Compiles pattern once more, beside the expression compiled, for UTF-8 text with
    // case folded over all of Unicode ("é" matches "É"): "." and a bracket class then
    // take a character, not a byte. False, with no folded form, when nothing is compiled
    // or the pattern does not compile so (it is not valid UTF-8, say).
    bool compile_folded(std::string_view pattern);
    // Whether an expression is compiled.
    explicit operator bool() const;
    // Whether the expression matches anywhere in text; false when none is compiled.
    bool search(std::string_view text) const;
    // Whether the folded form matches anywhere in the UTF-8 text; false without one.
    bool search_folded(std::string_view text) const;

private:
    struct compiled_t;
    std::unique_ptr<compiled_t> compiled_;
};

}  // namespace pelm::platform
