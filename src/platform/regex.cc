#include "platform/regex.h"

#include <re2/re2.h>

#include <cstdint>

namespace pelm::platform {
namespace {

// What one compiled expression may take, its matching caches included: far above what a
// typed expression of a few hundred characters needs.
constexpr std::int64_t MEMORY_BUDGET = 8 << 20;

RE2::Options ere_options() {
    RE2::Options o;
    o.set_posix_syntax(true);
    o.set_encoding(RE2::Options::EncodingLatin1);
    o.set_perl_classes(true);
    o.set_word_boundary(true);
    o.set_never_nl(true);
    o.set_log_errors(false);
    o.set_max_mem(MEMORY_BUDGET);
    return o;
}

}  // namespace

struct ere_t::compiled_t {
    RE2 re;
    explicit compiled_t(std::string_view pattern) : re(pattern, ere_options()) {}
};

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

ere_t::operator bool() const { return compiled_ != nullptr; }

bool ere_t::search(std::string_view text) const {
    if (!compiled_) return false;
    return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), compiled_->re);
}

}  // namespace pelm::platform
