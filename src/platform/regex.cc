/*
 * Wraps the C library's regcomp and regexec. compile() builds each expression aside and hands it
 * to compiled_ after regcomp succeeded, so a non-null compiled_ means a usable expression, which
 * search() and operator bool rely on.
 */
#include "platform/regex.h"

#include <regex.h>

#include <string>

namespace pelm::platform {

struct ere_t::compiled_t {
    regex_t re{};
    bool ready = false;  // regcomp succeeded: there is something to free
    compiled_t() = default;
    ~compiled_t() {
        if (ready) regfree(&re);
    }
    compiled_t(const compiled_t&) = delete;
    compiled_t& operator=(const compiled_t&) = delete;
};

// Defined here because destroying the unique_ptr needs compiled_t complete.
ere_t::ere_t() = default;
ere_t::~ere_t() = default;
ere_t::ere_t(ere_t&&) noexcept = default;
ere_t& ere_t::operator=(ere_t&&) noexcept = default;

bool ere_t::compile(std::string_view pattern) {
    compiled_.reset();
    // regcomp reads a C string and would stop at the NUL, compiling just the part before it.
    if (pattern.find('\0') != std::string_view::npos) return false;
    auto c = std::make_unique<compiled_t>();
    std::string text(pattern);
    if (regcomp(&c->re, text.c_str(), REG_EXTENDED | REG_NOSUB | REG_NEWLINE) != 0)
        return false;
    c->ready = true;
    compiled_ = std::move(c);
    return true;
}

ere_t::operator bool() const { return compiled_ != nullptr; }

bool ere_t::search(std::string_view text) const {
    if (!compiled_) return false;
    regmatch_t range[1];
    range[0].rm_so = 0;
    range[0].rm_eo = static_cast<regoff_t>(text.size());
    // With REG_STARTEND the text needs no terminator; an empty view still needs a pointer.
    const char* start = text.empty() ? "" : text.data();
    return regexec(&compiled_->re, start, 1, range, REG_STARTEND) == 0;
}

}  // namespace pelm::platform
