// Extended (egrep-style) regular expressions: alternation, grouping, "*" "+" "?", bracket
// classes, anchors, "." and backslash escapes.
// Host decisions: regcomp with REG_EXTENDED | REG_NOSUB | REG_NEWLINE in the C library's
// current locale; regexec with REG_STARTEND, so a NUL byte in the text is an ordinary byte.
// The library's own diagnostics are never shown.
#pragma once

#include <memory>
#include <string_view>

namespace pelm::platform {

class ere_t {
public:
    ere_t();
    ~ere_t();
    ere_t(ere_t&&) noexcept;
    ere_t& operator=(ere_t&&) noexcept;
    ere_t(const ere_t&) = delete;
    ere_t& operator=(const ere_t&) = delete;

    // Compiles pattern, replacing what was compiled before. False when the pattern is not
    // a valid expression (or holds a NUL byte); nothing is compiled then.
    [[nodiscard]] bool compile(std::string_view pattern);
    // Whether an expression is compiled.
    explicit operator bool() const;
    // Whether the expression matches anywhere in text; false when none is compiled.
    bool search(std::string_view text) const;

private:
    struct compiled_t;
    std::unique_ptr<compiled_t> compiled_;
};

}  // namespace pelm::platform
