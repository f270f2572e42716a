#include "search/pick_date.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/base.h"
#include "folder/folder.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::array<const char*, 12> month_abbrevs = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr long long DAY = 86400;
constexpr long long WEEK = 604800;
constexpr long long MONTH = 30 * DAY;
constexpr long long YEAR = 31536000;
// Digits beyond this are still read but no longer grow the number, so that nothing
// typed can overflow.
constexpr long long NUMBER_CAP = 1000000;

// Reads the digits at text[*i]; -1 when there are none.
long long read_number(std::string_view text, std::size_t* i) {
    // -1 is kept apart from a typed 0: an empty date field takes today's value, while a 0 goes on
    // to the range checks, which refuse it as a month or a day.
    if (*i >= text.size() || !is_digit(text[*i])) return -1;
    long long n = 0;
    for (; *i < text.size() && is_digit(text[*i]); ++*i)
        n = std::min(n * 10 + (text[*i] - '0'), NUMBER_CAP);
    return n;
}

// A typed year as years since 1900, on the rule message dates follow.
int typed_year(long long y) {
    // 1990 becomes 90, 5 becomes 105 (2005) and 99 stays 99 (1999). The cap in read_number keeps
    // the casts within int.
    if (y >= 1900) return static_cast<int>(y - 1900);
    if (y < 70) return static_cast<int>(y + 100);
    return static_cast<int>(y);
}

int sign_of(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

std::optional<pick_when_t> parse_pick_date(std::string_view word, bool ukdate,
                                           const std::tm& today) {
    pick_when_t when;
    std::size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        (word[i] == '+' ? when.after : when.before) = true;
        ++i;
        while (i < word.size() && is_blank(word[i])) ++i;
    }
    if (i >= word.size() || !(is_digit(word[i]) || word[i] == '/')) {
        print("syntax error on date: \"" + std::string(word.substr(i)) + "\"\n");
        return std::nullopt;
    }
    std::array<long long, 3> field = {-1, -1, -1};
    std::array<std::size_t, 3> start = {0, 0, 0};
    // A slash is stepped over even after the last field, so "3/" and "1/2/90/" are accepted, while
    // "1/2/90/4" leaves "4" unread and fails the check below. start keeps each field's offset for
    // the error texts, which show the word from that field on.
    for (std::size_t f = 0; f < field.size(); ++f) {
        start[f] = i;
        field[f] = read_number(word, &i);
        if (i >= word.size() || word[i] != '/') break;
        ++i;
    }
    if (i < word.size()) {
        print("syntax error on date: \"" + std::string(word.substr(i)) + "\"\n");
        return std::nullopt;
    }
    const std::size_t month_field = ukdate ? 1 : 0;
    const std::size_t day_field = ukdate ? 0 : 1;
    for (std::size_t f = 0; f < 2; ++f) {
        if (field[f] < 0) continue;
        if (f == month_field && (field[f] < 1 || field[f] > 12)) {
            print("Invalid month: " + std::string(word.substr(start[f])) + "\n");
            return std::nullopt;
        }
        // The length of the month plays no part: 2/31 passes and, as matching goes field by field,
        // acts as a bound after the last day of February.
        if (f == day_field && (field[f] < 1 || field[f] > 31)) {
            print("Invalid day: " + std::string(word.substr(start[f])) + "\n");
            return std::nullopt;
        }
    }
    // For "/15" without ukdate, field[0] is -1 and field[1] is 15, which gives the 15th of today's
    // month in today's year.
    when.date.month = field[month_field] < 0 ? today.tm_mon : static_cast<int>(field[month_field] - 1);
    when.date.day = field[day_field] < 0 ? today.tm_mday : static_cast<int>(field[day_field]);
    when.date.year = field[2] < 0 ? today.tm_year : typed_year(field[2]);
    return when;
}

// The words are joined with single blanks so that a group may span two of them, as "2" and "weeks"
// do.
std::optional<pick_age_t> parse_pick_age(std::span<const std::string> words) {
    std::string text;
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (w > 0) text += ' ';
        text += words[w];
    }
    pick_age_t age;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        (text[i] == '+' ? age.after : age.before) = true;
        ++i;
    }
    while (i < text.size() && is_blank(text[i])) ++i;
    // Stays just past the last complete group, so blanks and commas skipped after it do not count
    // as part of the age.
    std::size_t end = 0;
    int groups = 0;
    for (;;) {
        long long n = read_number(text, &i);
        if (n < 0) break;
        while (i < text.size() && is_blank(text[i])) ++i;
        std::size_t unit_at = i;
        while (i < text.size() && !is_blank(text[i]) && text[i] != ',') ++i;
        // A number with no word after it rejects the whole age, as does an unknown unit letter,
        // even when earlier groups were good.
        if (i == unit_at) return std::nullopt;
        // Setting bit 0x20 folds the letter to lower case. "2w, 3 Days" adds 1209600 and 259200,
        // giving 1468800 seconds.
        switch (text[unit_at] | 0x20) {
        case 'd': age.seconds += n * DAY; break;
        case 'w': age.seconds += n * WEEK; break;
        case 'm': age.seconds += n * MONTH; break;
        case 'y': age.seconds += n * YEAR; break;
        default: return std::nullopt;
        }
        ++groups;
        end = i;
        while (i < text.size() && (is_blank(text[i]) || text[i] == ',')) ++i;
    }
    if (groups == 0) return std::nullopt;
    // Every word that holds part of the age is taken whole.
    std::size_t pos = 0;
    // The + 1 stands for the joining blank. With "1", "day", "foo" end is 5: pos goes to 2, then
    // 6, and two words are taken, leaving "foo".
    while (age.words < words.size() && pos < end) {
        pos += words[age.words].size() + 1;
        ++age.words;
    }
    return age;
}

std::optional<pick_date_t> value_date(std::string_view value) {
    date_parts_t parts = date_to_string(value, 0);
    int month = month_number(parts.month);
    if (month < 1) return std::nullopt;
    pick_date_t d;
    d.month = month - 1;
    int year = 0;
    auto y = std::from_chars(parts.year.data(), parts.year.data() + parts.year.size(), year);
    auto m = std::from_chars(parts.day.data(), parts.day.data() + parts.day.size(), d.day);
    // from_chars skips no white space and fails on an empty field, so a day or year that does not
    // begin with a number gives no date.
    if (y.ec != std::errc() || m.ec != std::errc()) return std::nullopt;
    d.year = year - 1900;
    return d;
}

bool date_matches(const pick_date_t& msg, const pick_when_t& when) {
    const std::array<int, 3> have = {msg.year, msg.month, msg.day};
    const std::array<int, 3> want = {when.date.year, when.date.month, when.date.day};
    for (std::size_t f = 0; f < have.size(); ++f) {
        // The first field that differs decides. Against "-4/1/90", a message of March 5, 1990 ties
        // on the year and is earlier by month, so its day is not looked at. Equal dates match
        // under every relation.
        int s = sign_of(have[f], want[f]);
        if (when.before && s < 0) return true;
        if (when.after && s > 0) return true;
        if (s != 0) return false;
    }
    return true;
}

std::string date_text(const pick_date_t& date) {
    const char* month = date.month >= 0 && date.month < 12 ? month_abbrevs[date.month] : "???";
    return std::string(month) + ". " + std::to_string(date.day) + ", " +
           std::to_string(date.year + 1900);
}

}  // namespace pelm
