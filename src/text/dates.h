// Date values: the tolerant parser of written dates, zone arithmetic and the formatters for
// summaries, separator lines, the prompt and outgoing Date headers. Pure apart from reading
// the host's zone through the platform clock; settings and the current time come in as
// arguments. Prints only the two parser messages, through the reporter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace pelm {

// A date value is decimal seconds since 1970-01-01 00:00 GMT, the three-letter weekday of
// the date as written and the zone as written (or the local zone), with no separators:
// "641676600WedPDT". This one stands for a message without any date.
inline constexpr std::string_view no_date_value = "0000000000XXX";

// The date value of a written date, or none when no accepted form matches. `flags` is the
// glob_flags word: with WARNING set a refusal prints "Unknown date format: TEXT"; a form
// that matches with an unknown month prints "bad month: WORD" whatever the flags. `now` is
// the current time, used to name the local zone for dates written without one.
[[nodiscard]] std::optional<std::string> parse_date(std::string_view text, std::uint32_t flags,
                                                    std::time_t now);

// Seconds east of GMT of a zone: a sign and four digits ("-0700"), a named zone or a
// military letter (any case). 0 for an empty or unknown zone.
std::int32_t getzoff(std::string_view zone);

// Seconds since the epoch of the broken-down date (tm_sec, tm_min, tm_hour, tm_mday,
// tm_mon 0-11, tm_year: years since 1900 or a two-digit year; 00-69 mean 2000-2069) read
// as a time in `zone`, minus `sign` times the zone's offset. Other tm fields are ignored.
long time2gmt(const std::tm& tm, std::string_view zone, int sign);

// 1-12 from the first three letters of a month name (any case), or -1.
int month_number(std::string_view word);

// The local broken-down time of `now`; stores the host's zone name for it (standard or
// daylight, at most 7 characters) in `zone`, "PST" or "PDT" when the host names none.
std::tm local_zone(std::time_t now, std::string* zone);

// A date value broken down in the zone it was written in.
struct date_parts_t {
    std::string year;     // four digits, "????" when unknown
    std::string month;    // three-letter name, "???"
    std::string day;      // day of month, "??"
    std::string weekday;  // the value's three weekday letters
    std::string time;     // " 1:05pm", or "13:05" with MIL_TIME; "??:??"
    std::string zone;     // the value's zone text, empty if none
    std::string whole;    // "May  2,  1:05pm", or "Unknown date/time"
};

// Breaks `date` down in its own zone. `flags` is the glob_flags word (MIL_TIME). A value
// that cannot be broken down (negative, out of range or not a value) gives the
// placeholders shown above.
date_parts_t date_to_string(std::string_view date, std::uint32_t flags);

// "Wed May  2 12:30:00 1990\n": the value's seconds in local time, ctime form with LF.
// A value too far out to break down is shown as the epoch.
std::string date_ctime(std::string_view date);

// One piece per letter of `letters` (D or W weekday, M month, N day of month, T time,
// Y four-digit year, y years since 1900), separated by blanks, up to the first other
// character; `used` (if given) receives the number of letters taken. `when` 0 means `now`;
// the time is local. `flags` is the glob_flags word (MIL_TIME for a 24-hour T).
std::string format_time(std::string_view letters, std::time_t when, std::uint32_t flags,
                        std::time_t now, std::size_t* used = nullptr);

// "Wed, 2 May 1990 12:30:00 PDT": `now` in local time with the local zone name.
std::string rfc_date(std::time_t now);

}  // namespace pelm
