#include "search/sort_keys.h"

#include <array>
#include <charconv>

#include "folder/folder_state.h"
#include "text/text.h"

namespace pelm {
namespace {

bool is_key_letter(char c) {
    return c == 'S' || c == 'R' || c == 'a' || c == 'd' || c == 'l' || c == 'r' || c == 's';
}

unsigned char folded(char c, bool ignore_case) {
    // Unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is signed.
    unsigned char u = static_cast<unsigned char>(c);
    if (ignore_case && u >= 'A' && u <= 'Z') u = static_cast<unsigned char>(u - 'A' + 'a');
    return u;
}

template <typename T>
int sign(T a, T b) {
    // Compares instead of subtracting, which could wrap for sizes and overflow for dates.
    return a < b ? -1 : a > b ? 1 : 0;
}

// Each rule: the bit, and whether having it puts a message first.
struct status_rule_t {
    std::uint32_t bit;
    bool first_when_set;
};
// The order of the rows is their importance: the first bit that differs decides. An OLD and UNREAD
// message therefore comes after one with neither bit, as OLD is looked at before UNREAD.
constexpr std::array<status_rule_t, 8> status_rules = {{
    {DELETE, false},
    {OLD, false},
    {UNREAD, true},
    {PRESERVE, true},
    {REPLIED, true},
    {SAVED, true},
    {PRINTED, true},
    {FORWARD, true},
}};

int compare_key(char key, int a, int b, const sort_spec_t& spec, const sort_source_t& src) {
    switch (key) {
    case 'S': return compare_status(src.flags(a), src.flags(b));
    case 'd': return sign(src.date(a), src.date(b));
    case 'l': return sign(src.size(a), src.size(b));
    case 'a': return compare_texts(src.author(a), src.author(b), spec.ignore_case);
    case 's': return compare_texts(src.subject(a), src.subject(b), spec.ignore_case);
    case 'R': return compare_texts(src.raw_subject(a), src.raw_subject(b), spec.ignore_case);
    default: return 0;
    }
}

}  // namespace

std::optional<sort_spec_t> read_sort_keys(std::span<const std::string> words) {
    sort_spec_t spec;
    std::string& keys = spec.sort_keys;
    for (const std::string& word : words) {
        // A leading "-" is an option dash only when more follows: "-d" sorts by date, "-" alone
        // means r, and "--d" gives "rd".
        std::size_t i = word.size() > 1 && word[0] == '-' ? 1 : 0;
        // Once the limit is reached, further letters are neither stored nor checked.
        for (; i < word.size() && keys.size() < MAX_SORT_KEYS; ++i) {
            char c = word[i] == '-' ? 'r' : word[i];
            if (c == 'i') {
                spec.ignore_case = true;
                continue;
            }
            if (!is_key_letter(c)) return std::nullopt;
            // Dropping repeats also keeps "rr" from being stored, which compare_messages would
            // read as a reversal of a key named r.
            if (keys.empty() || keys.back() != c) keys += c;
        }
    }
    // An r needs a key to act on: "dr" becomes "drS", date and then reversed status.
    if (keys.empty() || keys.back() == 'r') keys += 'S';
    return spec;
}

int compare_status(std::uint32_t a, std::uint32_t b) {
    for (const status_rule_t& rule : status_rules) {
        bool in_a = (a & rule.bit) != 0;
        bool in_b = (b & rule.bit) != 0;
        if (in_a == in_b) continue;
        return in_a == rule.first_when_set ? -1 : 1;
    }
    return 0;
}

std::string subject_key(const std::optional<std::string>& subject) {
    if (!subject) return "";
    const std::string& s = *subject;
    // One prefix counts: "Re: lunch" and "lunch" both give "lunch", but "Re: Re: lunch" gives "Re:
    // lunch".
    bool has_prefix = s.size() >= 3 && (s[0] | 0x20) == 'r' && (s[1] | 0x20) == 'e' && s[2] == ':';
    std::string reply = has_prefix ? s : "Re: " + s;
    std::size_t i = std::min<std::size_t>(4, reply.size());
    while (i < reply.size() && is_space(reply[i])) ++i;
    return reply.substr(i);
}

int compare_texts(std::string_view a, std::string_view b, bool ignore_case) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = folded(a[i], ignore_case);
        unsigned char y = folded(b[i], ignore_case);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is the beginning of the other, the shorter comes first.
    return sign(a.size(), b.size());
}

long long date_seconds(std::string_view value) {
    long long seconds = 0;
    // On failure from_chars leaves seconds at 0, so a value without leading digits sorts as the
    // earliest non-negative date.
    std::from_chars(value.data(), value.data() + value.size(), seconds);
    return seconds;
}

int compare_messages(int a, int b, const sort_spec_t& spec, const sort_source_t& source) {
    const std::string& keys = spec.sort_keys;
    for (std::size_t at = 0; at < keys.size();) {
        // Reset for each key: with "rda" the date is reversed and the author is not.
        int direction = 1;
        if (keys[at] == 'r') {
            direction = -1;
            ++at;
        }
        if (at >= keys.size()) break;
        int c = compare_key(keys[at++], a, b, spec, source);
        if (c != 0) return c * direction;
    }
    return 0;
}

}  // namespace pelm
