#include "text/dates.h"

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/base.h"
#include "platform/clock.h"

namespace pelm {

namespace {

constexpr std::array<std::string_view, 7> weekday_names = {"Sun", "Mon", "Tue", "Wed",
                                                           "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> month_names = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<int, 12> days_before = {0,   31,  59,  90,  120, 151,
                                             181, 212, 243, 273, 304, 334};

struct zone_entry_t {
    std::string_view name;
    int hours;    // east of GMT
    int minutes;  // east of GMT, same sign as hours
};

// Hours and minutes east of GMT, searched in this order. The military letters have the
// signs opposite to those printed in RFC 822 (A is one hour east).
constexpr zone_entry_t zone_table[] = {
    {"UT", 0, 0},     {"GMT", 0, 0},    {"BST", 1, 0},    {"EET", 0, 0},
    {"EEST", 1, 0},   {"MET", -1, 0},   {"MEST", 0, 0},   {"WET", -2, 0},
    {"WEST", -1, 0},  {"NST", -3, -30}, {"AST", -4, 0},   {"ADT", -3, 0},
    {"EST", -5, 0},   {"EDT", -4, 0},   {"CST", -6, 0},   {"CDT", -5, 0},
    {"MST", -7, 0},   {"MDT", -6, 0},   {"PST", -8, 0},   {"PDT", -7, 0},
    {"YST", -9, 0},   {"YDT", -8, 0},   {"HST", -10, 0},  {"HDT", -9, 0},
    {"JST", 9, 0},    {"AEST", 10, 0},  {"AESST", 11, 0}, {"ACST", 9, 30},
    {"ACSST", 10, 30}, {"AWST", 8, 0},
    {"A", 1, 0},   {"N", -1, 0},  {"B", 2, 0},   {"O", -2, 0},  {"C", 3, 0},
    {"P", -3, 0},  {"D", 4, 0},   {"Q", -4, 0},  {"E", 5, 0},   {"R", -5, 0},
    {"F", 6, 0},   {"S", -6, 0},  {"G", 7, 0},   {"T", -7, 0},  {"H", 8, 0},
    {"U", -8, 0},  {"I", 9, 0},   {"V", -9, 0},  {"K", 10, 0},  {"W", -10, 0},
    {"L", 11, 0},  {"X", -11, 0}, {"M", 12, 0},  {"Y", -12, 0}, {"Z", 0, 0},
};

constexpr std::size_t zone_max = 7;   // zone text as written, "%7s"
constexpr std::size_t word_max = 15;  // month word, "%15s" / "%15[^-]"

// The last second whose year has four digits. Further out the host may not break a time
// down at all, and the fixed-width forms would no longer hold.
constexpr long max_seconds = 253402300799L;  // 9999-12-31 23:59:59 GMT
// The first second of year 1000 plus a day, so that local time too keeps four digits.
constexpr long min_ctime_seconds = -30610137600L;
constexpr long max_ctime_seconds = max_seconds - 86400;

// Table names are literals, so their data is terminated.
template <std::size_t N>
const char* name_of(const std::array<std::string_view, N>& names, int i) {
    return names[static_cast<std::size_t>(i)].data();
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

bool all_digits(std::string_view word) {
    if (word.empty())
        return false;
    for (char c : word)
        if (c < '0' || c > '9')
            return false;
    return true;
}

__attribute__((format(printf, 1, 2))) std::string text_printf(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    std::va_list again;
    va_copy(again, ap);
    // Most texts are short: one formatting into a small buffer, a second only when longer.
    std::string out(64, '\0');
    int n = std::vsnprintf(out.data(), out.size() + 1, fmt, ap);
    va_end(ap);
    if (n < 0)
        n = 0;
    std::size_t len = static_cast<std::size_t>(n);
    if (len > out.size()) {
        out.assign(len, '\0');
        std::vsnprintf(out.data(), out.size() + 1, fmt, again);
    }
    va_end(again);
    out.resize(len);
    return out;
}

std::string number(long n) { return text_printf("%ld", n); }

// The fields the patterns fill. They carry over from one attempt to the next, as in the
// C library's scanf: a failed attempt may leave a field that a later condition reads.
struct scan_fields_t {
    int day = 0;
    int month = 0;  // given as a number only by the year-month-day form
    int year = 0;
    int hour = -1;
    int minute = -1;
    char ampm = 0;
    bool pm = false;  // 12 hours to add, so that 12 pm is hour 24
    // Buffers one longer than the widths in the formats, which bound every read.
    std::string word = std::string(word_max + 1, '\0');
    std::string zone = std::string(zone_max + 1, '\0');
    std::string digits = std::string(zone_max, '\0');

    std::string word_text() const { return word.c_str(); }
    std::string zone_text() const { return zone.c_str(); }
    void clear_zone() { zone[0] = '\0'; }
    // The zone "-" followed by the digits of the numeric-offset forms.
    void zone_from_digits() { std::snprintf(zone.data(), zone.size(), "-%s", digits.c_str()); }
};

// The numeric year-month-day form, the one that gives the month as a number.
constexpr int year_month_day_form = 14;

// The three forms nearly every message carries, read without sscanf: "3 Jan 1990
// 10:00:00 PST" (form 1), "Wed, 3 Jan 1990 10:00:00 PST" (form 2) and the separator's
// "Wed Jan  3 10:00:00 1990" (form 3). Only text whose every part is plainly of its form
// is taken (small plain numbers, a month word of letters, seconds given), so that the
// fields and the winning form are exactly what the patterns below would give; anything
// else returns 0 and goes to them.
class common_form_t {
public:
    explicit common_form_t(std::string_view s) : s_(s) {}

    int match(scan_fields_t& f) {
        skip_space();
        if (at_ >= s_.size())
            return 0;
        if (is_digit(s_[at_])) {
            // Form 1: day, month word, year, time, zone.
            return number(1, 2, &f.day) && f.day != 0 && word(f) && number(1, 4, &f.year) &&
                           clock(f) && zone(f)
                       ? 1
                       : 0;
        }
        // The first word must start with a letter: then the first pattern's number fails
        // at once, assigning nothing.
        if (!is_letter(s_[at_]))
            return 0;
        while (at_ < s_.size() && !is_space(s_[at_]))
            ++at_;
        skip_space();
        if (at_ < s_.size() && is_digit(s_[at_])) {
            return number(1, 2, &f.day) && f.day != 0 && word(f) && number(1, 4, &f.year) &&
                           clock(f) && zone(f)
                       ? 2
                       : 0;
        }
        // Form 3 (the second pattern's number failed on the month word, assigning nothing).
        return word(f) && number(1, 2, &f.day) && clock(f) && number(1, 4, &f.year) && zone(f)
                   ? 3
                   : 0;
    }

private:
    static bool is_space(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    void skip_space() {
        while (at_ < s_.size() && is_space(s_[at_]))
            ++at_;
    }
    // After blanks: min to max digits, ended by anything but a digit.
    bool number(std::size_t min, std::size_t max, int* out) {
        skip_space();
        return digits(min, max, out);
    }
    bool digits(std::size_t min, std::size_t max, int* out) {
        std::size_t b = at_;
        int v = 0;
        while (at_ < s_.size() && is_digit(s_[at_]) && at_ - b < max)
            v = v * 10 + (s_[at_++] - '0');
        if (at_ - b < min || (at_ < s_.size() && is_digit(s_[at_])))
            return false;
        *out = v;
        return true;
    }
    // After blanks: a month word of letters only, ended by a blank.
    bool word(scan_fields_t& f) {
        skip_space();
        std::size_t b = at_;
        while (at_ < s_.size() && is_letter(s_[at_]))
            ++at_;
        std::size_t n = at_ - b;
        if (n == 0 || n > word_max || at_ >= s_.size() || !is_space(s_[at_]))
            return false;
        f.word.assign(word_max + 1, '\0');
        f.word.replace(0, n, s_.substr(b, n));
        return true;
    }
    // After blanks: hours:minutes:seconds, the seconds ended by a blank or the end.
    bool clock(scan_fields_t& f) {
        int seconds = 0;
        if (!number(1, 2, &f.hour) || at_ >= s_.size() || s_[at_] != ':')
            return false;
        ++at_;
        if (!digits(1, 2, &f.minute) || at_ >= s_.size() || s_[at_] != ':')
            return false;
        ++at_;
        return digits(1, 2, &seconds) && (at_ >= s_.size() || is_space(s_[at_]));
    }
    // What the patterns' "%7s" takes: up to seven characters of the next word, if any.
    bool zone(scan_fields_t& f) {
        skip_space();
        std::size_t b = at_;
        while (at_ < s_.size() && !is_space(s_[at_]) && at_ - b < zone_max)
            ++at_;
        f.zone.assign(zone_max + 1, '\0');
        f.zone.replace(0, at_ - b, s_.substr(b, at_ - b));
        return true;
    }

    std::string_view s_;
    std::size_t at_ = 0;
};

// Tries the accepted forms, numbered 1 to 15 in the order they are tried; returns the
// number of the one that wins, or 0.
int match_pattern(const char* s, scan_fields_t& f) {
    if (int form = common_form_t(s).match(f))
        return form;
    f = scan_fields_t();
    char* w = f.word.data();
    char* z = f.zone.data();
    char* g = f.digits.data();
    int n = std::sscanf(s, "%d %15s %d %d:%d:%*d %7s", &f.day, w, &f.year, &f.hour,
                        &f.minute, z);
    if (n >= 5 && f.day != 0)
        return 1;
    f.clear_zone();
    n = std::sscanf(s, "%*s %d %15s %d %d:%d:%*d %7s", &f.day, w, &f.year, &f.hour,
                    &f.minute, z);
    if (n >= 5 && f.day != 0)
        return 2;
    f.clear_zone();
    n = std::sscanf(s, "%*s %15s %d %d:%d:%*d %d %7s", w, &f.day, &f.hour, &f.minute,
                    &f.year, z);
    if (n >= 5)
        return 3;
    f.clear_zone();
    n = std::sscanf(s, "%d %15s %d %2d%2d-%6[0123456789]", &f.day, w, &f.year, &f.hour,
                    &f.minute, g);
    if (n == 6) {
        f.zone_from_digits();
        return 4;
    }
    n = std::sscanf(s, "%d %15s %d %2d%2d-%7s", &f.day, w, &f.year, &f.hour, &f.minute, z);
    if (n == 6)
        return 5;
    f.clear_zone();
    n = std::sscanf(s, "%d %15s %d %2d%2d %7s", &f.day, w, &f.year, &f.hour, &f.minute, z);
    if (n >= 5 && f.day != 0)
        return 6;
    f.clear_zone();
    n = std::sscanf(s, "%d %15s %d, %d:%d:%*d -%6[0123456789]", &f.day, w, &f.year,
                    &f.hour, &f.minute, g);
    if (n >= 5 && f.day != 0) {
        if (n == 6)
            f.zone_from_digits();
        return 7;
    }
    n = std::sscanf(s, "%d %15s %d %d:%d:%*d %cm %7s", &f.day, w, &f.year, &f.hour,
                    &f.minute, &f.ampm, z);
    if (n >= 6) {
        f.pm = f.ampm == 'p';
        return 8;
    }
    n = std::sscanf(s, "%*s %15s %d %d %d:%d:%*d %7s", w, &f.day, &f.year, &f.hour,
                    &f.minute, z);
    if (n >= 5)
        return 9;
    f.clear_zone();
    n = std::sscanf(s, "%*s %15s %d %d:%d:%*d %7s %d", w, &f.day, &f.hour, &f.minute, z,
                    &f.year);
    if (n == 6)
        return 10;
    f.clear_zone();
    n = std::sscanf(s, "%*s %15s %d %d:%d %7s %d", w, &f.day, &f.hour, &f.minute, z,
                    &f.year);
    if (n == 6)
        return 11;
    f.clear_zone();
    // A month word of digits belongs to the numeric year-month-day form below.
    n = std::sscanf(s, "%d-%15[^-]-%d %d:%d", &f.day, w, &f.year, &f.hour, &f.minute);
    if (n == 5 && !all_digits(f.word_text()))
        return 12;
    n = std::sscanf(s, "%*s %d-%15[^-]-%d %d:%d", &f.day, w, &f.year, &f.hour, &f.minute);
    if (n == 5 && !all_digits(f.word_text()))
        return 13;
    n = std::sscanf(s, "%d-%d-%d %d:%d", &f.year, &f.month, &f.day, &f.hour, &f.minute);
    if (n == 5)
        return year_month_day_form;
    n = std::sscanf(s, "%15s %d %d:%d:%*d %d %7s", w, &f.day, &f.hour, &f.minute, &f.year,
                    z);
    if (n >= 5)
        return 15;
    return 0;
}

// The month of the winning form, 1-12; prints "bad month" and gives -1 when it has none.
int month_of(int pattern, const scan_fields_t& f) {
    if (pattern == year_month_day_form) {
        // A number outside 1-12 would index past the month tables.
        if (f.month >= 1 && f.month <= 12)
            return f.month;
        print("bad month: " + number(f.month) + "\n");
        return -1;
    }
    int month = month_number(f.word_text());
    if (month == -1)
        print("bad month: " + f.word_text() + "\n");
    return month;
}

long long full_year(long long year) {
    if (year < 1900)
        year += 1900;
    if (year < 1970)
        year += 100;
    return year;
}

// Division rounding down, so that dates before the epoch count like the others.
long long floor_div(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool is_leap(long long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Leap years before `year`, counted from year 1. Counting every fourth year alone would put
// every date from 2101 on a day late.
long long leaps_before(long long year) {
    return floor_div(year - 1, 4) - floor_div(year - 1, 100) + floor_div(year - 1, 400);
}

// Days from 1970-01-01 to the given date; month 0-11, day of month as written (0 and 32
// count on into the neighbouring months).
long long days_since_epoch(long long year, int month, long long day) {
    long long days = (year - 1970) * 365 + leaps_before(year) - leaps_before(1970) +
                     days_before[static_cast<std::size_t>(month)] + day - 1;
    if (month > 1 && is_leap(year))
        ++days;
    return days;
}

// Weekday of the date as written, 0 = Sunday; 1970-01-01 was a Thursday.
int weekday_of(long long year, int month, int day) {
    long long d = days_since_epoch(full_year(year), month - 1, day) + 4;
    return static_cast<int>(d - floor_div(d, 7) * 7);
}

// Twelve-hour clock hour: 0 is 12, afternoon hours lose 12.
int hour12(int hour) {
    if (hour == 0)
        return 12;
    return hour > 12 ? hour - 12 : hour;
}

struct value_fields_t {
    long seconds = 0;
    std::string weekday;
    std::string zone;
};

// Reads a date value as seconds, three weekday characters and a zone word; none when it
// does not start with a number.
std::optional<value_fields_t> read_value(std::string_view date) {
    std::string s(date);
    const char* start = s.c_str();
    char* end = nullptr;
    errno = 0;
    long seconds = std::strtol(start, &end, 10);
    if (end == start || errno == ERANGE)
        return std::nullopt;
    value_fields_t v;
    v.seconds = seconds;
    std::string_view rest(end);
    if (rest.size() < 3)
        return v;
    v.weekday = std::string(rest.substr(0, 3));
    rest.remove_prefix(3);
    auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t b = 0;
    while (b < rest.size() && is_space(rest[b]))
        ++b;
    std::size_t e = b;
    while (e < rest.size() && !is_space(rest[e]))
        ++e;
    v.zone = std::string(rest.substr(b, e - b));
    return v;
}

date_parts_t unknown_parts(std::string zone, std::string weekday) {
    date_parts_t p;
    p.year = "????";
    p.day = "??";
    p.month = "???";
    p.time = "??:??";
    p.whole = "Unknown date/time";
    p.weekday = std::move(weekday);
    p.zone = std::move(zone);
    return p;
}

// A number of 0-99 in two columns: "%02d" with zero, else "%2.d" (blank-padded, and
// blanks alone for 0). A summary formats several per line; printf is slow for this.
void put_two(std::string& out, int v, bool zero) {
    if (v < 0 || v > 99) {
        out += zero ? text_printf("%02d", v) : text_printf("%2.d", v);
        return;
    }
    out += v >= 10 ? static_cast<char>('0' + v / 10) : zero ? '0' : ' ';
    out += v == 0 && !zero ? ' ' : static_cast<char>('0' + v % 10);
}

std::string clock_time(const std::tm& tm, std::uint32_t flags) {
    std::string out;
    if (flags & MIL_TIME) {
        if (tm.tm_hour < 0 || tm.tm_hour > 99)
            return text_printf("%2d:%02d", tm.tm_hour, tm.tm_min);
        // "%2d" shows 0 as " 0".
        out += tm.tm_hour >= 10 ? static_cast<char>('0' + tm.tm_hour / 10) : ' ';
        out += static_cast<char>('0' + tm.tm_hour % 10);
    } else {
        put_two(out, hour12(tm.tm_hour), false);
    }
    out += ':';
    put_two(out, tm.tm_min, true);
    if (!(flags & MIL_TIME)) {
        out += tm.tm_hour < 12 ? 'a' : 'p';
        out += 'm';
    }
    return out;
}

// The piece of one format_time letter; none for a character that is not one.
std::optional<std::string> time_piece(char letter, const std::tm& tm, std::uint32_t flags) {
    switch (letter) {
    case 'D':
    case 'W':
        return std::string(weekday_names[tm.tm_wday]);
    case 'M':
        return std::string(month_names[tm.tm_mon]);
    case 'N':
        return number(tm.tm_mday);
    case 'T':
        if (flags & MIL_TIME)
            return text_printf("%2d:%02d", tm.tm_hour, tm.tm_min);
        return text_printf("%d:%02d", hour12(tm.tm_hour), tm.tm_min);
    case 'Y':
        return number(tm.tm_year + 1900L);
    case 'y':
        return number(tm.tm_year);
    default:
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> parse_date(std::string_view text, std::uint32_t flags,
                                      std::time_t now) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The scan, and the message, stop at a NUL byte as at the end of the text.
    std::string s(text.substr(0, text.find('\0')));
    scan_fields_t f;
    int pattern = match_pattern(s.c_str(), f);
    if (pattern == 0) {
        if (flags & WARNING)
            print("Unknown date format: " + s + "\n");
        return std::nullopt;
    }
    if (f.year > 1900)
        f.year -= 1900;
    int month = month_of(pattern, f);
    if (month == -1)
        return std::nullopt;
    std::string zone = f.zone_text();
    if (zone.empty())
        local_zone(now, &zone);
    std::tm tm{};
    tm.tm_sec = 0;
    tm.tm_min = f.minute;
    tm.tm_hour = f.hour;
    tm.tm_mday = f.day;
    tm.tm_mon = month - 1;
    tm.tm_year = f.year;
    // Added after the conversion, where a huge hour cannot overflow.
    long seconds = time2gmt(tm, zone, 1) + (f.pm ? 12 * 3600L : 0L);
    return number(seconds) + std::string(weekday_names[weekday_of(f.year, month, f.day)]) +
           zone;
}

std::int32_t getzoff(std::string_view zone) {
    if (zone.empty())
        return 0;
    // The common numeric form, read as the pattern below reads it.
    auto digit = [&](std::size_t i) { return zone[i] >= '0' && zone[i] <= '9'; };
    if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') && digit(1) && digit(2) &&
        digit(3) && digit(4)) {
        std::int32_t off = ((zone[1] - '0') * 10 + (zone[2] - '0')) * 3600 +
                           ((zone[3] - '0') * 10 + (zone[4] - '0')) * 60;
        return zone[0] == '-' ? -off : off;
    }
    std::string s(zone);
    std::string sign(2, '\0');
    int hh = 0;
    int mm = 0;
    // The pattern needs a sign first: a zone name (the common "GMT", "EST") skips the scan.
    if ((zone[0] == '+' || zone[0] == '-') &&
        std::sscanf(s.c_str(), "%1[-+]%2d%2d", sign.data(), &hh, &mm) == 3) {
        std::int32_t off = hh * 3600 + mm * 60;
        return sign[0] == '-' ? -off : off;
    }
    for (const zone_entry_t& z : zone_table)
        if (same_ignoring_case(z.name, zone))
            return z.hours * 3600 + z.minutes * 60;
    return 0;
}

long time2gmt(const std::tm& tm, std::string_view zone, int sign) {
    long long year = full_year(tm.tm_year);
    // A month outside 0-11 counts on into the neighbouring years.
    year += floor_div(tm.tm_mon, 12);
    int month = static_cast<int>(tm.tm_mon - floor_div(tm.tm_mon, 12) * 12);
    long long days = days_since_epoch(year, month, tm.tm_mday);
    long long seconds =
        days * 86400 + (static_cast<long long>(tm.tm_hour) * 60 + tm.tm_min) * 60 + tm.tm_sec;
    return static_cast<long>(seconds - static_cast<long long>(sign) * getzoff(zone));
}

int month_number(std::string_view word) {
    auto at = [&](std::size_t i) { return i < word.size() ? lower(word[i]) : '\0'; };
    switch (at(0)) {
    case 'a':
        return at(1) == 'p' ? 4 : at(1) == 'u' ? 8 : -1;
    case 'd':
        return 12;
    case 'f':
        return 2;
    case 'j':
        if (at(1) == 'a')
            return 1;
        if (at(1) == 'u')
            return at(2) == 'n' ? 6 : at(2) == 'l' ? 7 : -1;
        return -1;
    case 'm':
        return at(2) == 'r' ? 3 : at(2) == 'y' ? 5 : -1;
    case 'n':
        return 11;
    case 'o':
        return 10;
    case 's':
        return 9;
    default:
        return -1;
    }
}

std::tm local_zone(std::time_t now, std::string* zone) {
    std::tm tm = platform::local_time(now);
    bool daylight = tm.tm_isdst > 0;
    std::string name = platform::zone_name(daylight);
    if (name.empty())
        name = daylight ? "PDT" : "PST";
    *zone = name.substr(0, zone_max);
    return tm;
}

date_parts_t date_to_string(std::string_view date, std::uint32_t flags) {
    std::optional<value_fields_t> v = read_value(date);
    if (!v)
        return unknown_parts("", "");
    // Checked before the offset is added, so that the sum cannot overflow.
    if (v->seconds < -max_seconds || v->seconds > max_seconds)
        return unknown_parts(v->zone, v->weekday);
    long t = v->seconds + getzoff(v->zone);
    if (t < 0 || t > max_seconds)
        return unknown_parts(v->zone, v->weekday);
    std::tm tm = platform::gm_time(static_cast<std::time_t>(t));
    date_parts_t p;
    p.year = std::to_string(tm.tm_year + 1900L);
    p.day = std::to_string(tm.tm_mday);
    p.month = std::string(month_names[tm.tm_mon]);
    p.weekday = v->weekday;
    p.zone = v->zone;
    p.time = clock_time(tm, flags);
    p.whole = p.month + ' ';
    put_two(p.whole, tm.tm_mday, false);
    p.whole += ", ";
    p.whole += p.time;
    return p;
}

std::string date_ctime(std::string_view date) {
    std::optional<value_fields_t> v = read_value(date);
    long seconds = v ? v->seconds : 0;
    if (seconds < min_ctime_seconds || seconds > max_ctime_seconds)
        seconds = 0;
    std::tm tm = platform::local_time(static_cast<std::time_t>(seconds));
    return text_printf("%s %s %2d %02d:%02d:%02d %d\n", name_of(weekday_names, tm.tm_wday),
                       name_of(month_names, tm.tm_mon), tm.tm_mday, tm.tm_hour, tm.tm_min,
                       tm.tm_sec, tm.tm_year + 1900);
}

std::string format_time(std::string_view letters, std::time_t when, std::uint32_t flags,
                        std::time_t now, std::size_t* used) {
    std::tm tm = platform::local_time(when == 0 ? now : when);
    std::string out;
    std::size_t i = 0;
    for (; i < letters.size(); ++i) {
        std::optional<std::string> piece = time_piece(letters[i], tm, flags);
        if (!piece)
            break;
        out += *piece;
        out += ' ';
    }
    if (used)
        *used = i;
    if (!out.empty())
        out.pop_back();
    return out;
}

std::string rfc_date(std::time_t now) {
    std::string zone;
    std::tm tm = local_zone(now, &zone);
    return text_printf("%s, %d %s %d %02d:%02d:%02d %s", name_of(weekday_names, tm.tm_wday),
                       tm.tm_mday, name_of(month_names, tm.tm_mon), tm.tm_year + 1900,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, zone.c_str());
}

}  // namespace pelm
