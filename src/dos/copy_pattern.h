// The copy pattern of the pipe command: which lines of a copied message go on. "/start/,/end/"
// sends from the first line beginning with start through the first line beginning with end;
// any other text is a start text alone. Pure: it sees lines, never messages or files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelm {

struct copy_pattern_t {
    std::string start;               // a line beginning with it opens the copy
    std::optional<std::string> end;  // a line beginning with it is the last one copied
};

// The pattern's parts. None for no pattern or an empty one (every line is copied).
std::optional<copy_pattern_t> parse_copy_pattern(std::string_view pattern);

// Walks the lines of one message in order and says which are copied. Until the start text
// is met nothing is copied and empty lines (LF or CR first) are not even tested; the line
// that begins with it is copied and so is every later line, up to and including the first
// line (the opening one too) that begins with the end text.
class copy_pattern_filter_t {
public:
    explicit copy_pattern_filter_t(copy_pattern_t pattern) : pattern_(std::move(pattern)) {}
    bool take(std::string_view line);

private:
    enum class phase_t { before, copying, done };
    copy_pattern_t pattern_;
    phase_t phase_ = phase_t::before;
};

}  // namespace pelm
