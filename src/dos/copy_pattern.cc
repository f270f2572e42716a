/*
 * Splits a copy pattern into its texts and then judges lines one by one in a phase that only moves
 * forward. Nothing resets the phase, so each message needs a new filter.
 */
#include "dos/copy_pattern.h"

namespace pelm {
namespace {

bool begins_with(std::string_view line, std::string_view text) {
    return line.substr(0, text.size()) == text;
}

bool is_empty_line(std::string_view line) {
    return !line.empty() && (line[0] == '\n' || line[0] == '\r');
}

}  // namespace

std::optional<copy_pattern_t> parse_copy_pattern(std::string_view pattern) {
    if (pattern.empty()) return std::nullopt;
    copy_pattern_t out;
    std::size_t second = pattern.size() > 1 ? pattern.find('/', 1) : std::string_view::npos;
    bool ranged = pattern[0] == '/' && second != std::string_view::npos &&
                  second + 1 < pattern.size() && pattern[second + 1] == ',';
    if (!ranged) {
        out.start = std::string(pattern);
        return out;
    }
    // For /From/,/--/ second is 5: start is From, and the rest from position 7 loses its first
    // slash and is cut at the next, giving --.
    out.start = std::string(pattern.substr(1, second - 1));
    std::string_view end = pattern.substr(second + 2);
    if (!end.empty() && end[0] == '/') end.remove_prefix(1);
    out.end = std::string(end.substr(0, end.find('/')));
    return out;
}

bool copy_pattern_filter_t::take(std::string_view line) {
    if (phase_ == phase_t::done) return false;
    if (phase_ == phase_t::before) {
        if (is_empty_line(line) || !begins_with(line, pattern_.start)) return false;
        phase_ = phase_t::copying;
    }
    // An empty end text, as in "/a/,", matches every line, so only the opening line is copied.
    if (pattern_.end && begins_with(line, *pattern_.end)) phase_ = phase_t::done;
    return true;
}

}  // namespace pelm
