#include "search/matcher.h"

#include "text/text.h"

namespace pelm {

std::string lower_text(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string pick_pattern(std::string_view expression, bool ignore_case) {
    if (!expression.empty() && expression[0] == '\\') expression.remove_prefix(1);
    return ignore_case ? lower_text(expression) : std::string(expression);
}

bool text_matches(const platform::ere_t& re, std::string_view text, bool ignore_case) {
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    }
    if (!ignore_case) return re.search(text);
    return re.search(lower_text(text)) || (has_8bit(text) && re.search_folded(text));
}

void pick_folding(platform::ere_t& re, std::string_view expression, bool ignore_case) {
    if (ignore_case && terminal_utf8()) (void)re.compile_folded(pick_pattern(expression, false));
}

}  // namespace pelm
