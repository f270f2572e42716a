#include "platform/regex.h"

#include <re2/re2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pelm::platform {
namespace {

// What one compiled expression may take, its matching caches included: far above what a
// typed expression of a few hundred characters needs.
constexpr std::int64_t MEMORY_BUDGET = 8 << 20;

RE2::Options ere_options(bool folded = false) {
    RE2::Options o;
    o.set_posix_syntax(true);
    o.set_encoding(folded ? RE2::Options::EncodingUTF8 : RE2::Options::EncodingLatin1);
    o.set_case_sensitive(!folded);
    o.set_perl_classes(true);
    o.set_word_boundary(true);
    o.set_never_nl(true);
    o.set_log_errors(false);
    o.set_max_mem(MEMORY_BUDGET);
    return o;
}

// Copies the bracket expression that starts at p[i] (just after its "[") to out, with
// the meaning POSIX gives it; the index after it.
std::size_t bracket_in_re2_syntax(std::string_view p, std::size_t i, std::string& out) {
    if (i < p.size() && p[i] == '^') out += p[i++];
    if (i < p.size() && p[i] == ']') out += p[i++];  // first, it is a member
    while (i < p.size()) {
        char c = p[i];
        if (c == ']') {
            out += c;
            return i + 1;
        }
        if (c == '[' && i + 1 < p.size() && (p[i + 1] == ':' || p[i + 1] == '.' || p[i + 1] == '=')) {
            // A class name ("[:alpha:]") is copied whole: its "]" does not end the list.
            std::size_t close = p.find(std::string{p[i + 1], ']'}, i + 2);
            std::size_t end = close == std::string_view::npos ? p.size() : close + 2;
            out.append(p.substr(i, end - i));
            i = end;
            continue;
        }
        // In a POSIX list a backslash is a member like any other; RE2 would escape with it.
        if (c == '\\') out += '\\';
        out += c;
        ++i;
    }
    return i;
}

// The pattern as RE2 reads it with the meaning regcomp gives it: "\<" and "\>" (the
// start and end of a word) become word boundaries, and backslashes inside bracket
// expressions are members of the list.
std::string in_re2_syntax(std::string_view p) {
    std::string out;
    std::size_t i = 0;
    while (i < p.size()) {
        char c = p[i];
        if (c == '\\' && i + 1 < p.size()) {
            char next = p[i + 1];
            out += next == '<' || next == '>' ? std::string("\\b") : std::string{c, next};
            i += 2;
        } else if (c == '[') {
            out += c;
            i = bracket_in_re2_syntax(p, i + 1, out);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace

struct ere_t::compiled_t {
    RE2 re;
    std::unique_ptr<RE2> folded;  // the UTF-8, case-folding form, when compiled
    explicit compiled_t(std::string_view pattern)
        : re(in_re2_syntax(pattern), ere_options()) {}
};

// Defined here because destroying the unique_ptr needs compiled_t complete.
ere_t::ere_t() = default;
ere_t::~ere_t() = default;
ere_t::ere_t(ere_t&&) noexcept = default;
ere_t& ere_t::operator=(ere_t&&) noexcept = default;

ere_compile_t ere_t::compile(std::string_view pattern) {
    compiled_.reset();
    if (pattern.find('\0') != std::string_view::npos) return ere_compile_t::invalid;
    auto c = std::make_unique<compiled_t>(pattern);
    if (!c->re.ok()) {
        RE2::ErrorCode code = c->re.error_code();
        bool costly = code == RE2::ErrorRepeatSize || code == RE2::ErrorPatternTooLarge;
        return costly ? ere_compile_t::too_complex : ere_compile_t::invalid;
    }
    compiled_ = std::move(c);
    return ere_compile_t::ok;
}

bool ere_t::compile_folded(std::string_view pattern) {
    if (!compiled_) return false;
    compiled_->folded.reset();
    if (pattern.find('\0') != std::string_view::npos) return false;
    auto folded = std::make_unique<RE2>(in_re2_syntax(pattern), ere_options(true));
    if (!folded->ok()) return false;
    compiled_->folded = std::move(folded);
    return true;
}

ere_t::operator bool() const { return compiled_ != nullptr; }

bool ere_t::search(std::string_view text) const {
    if (!compiled_) return false;
    return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), compiled_->re);
}

bool ere_t::search_folded(std::string_view text) const {
    if (!compiled_ || !compiled_->folded) return false;
    return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *compiled_->folded);
}

}  // namespace pelm::platform
