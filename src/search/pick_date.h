// The dates pick selects by: the -d date word, the -a age words, and the test of a
// message's date value against them. Pure: today's date and the current time come in as
// arguments; the date word's messages go through the reporter.
#pragma once

#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelm {

// A calendar day.
struct pick_date_t {
    int year = 0;   // years since 1900
    int month = 0;  // 0 = January
    int day = 0;    // day of month; 0: no date given
};

// A date with its relation: on the day, on or before it ("-"), on or after it ("+").
struct pick_when_t {
    pick_date_t date;
    bool before = false;  // before-relation: a leading "-"
    bool after = false;   // after-relation: a leading "+"
};

// Reads a -d word: an optional "+" or "-" and blanks, then up to three fields separated
// by "/" (month/day/year, or day/month/year with ukdate); a missing or empty field is
// today's. A year of 1900 or more counts from 0, one below 70 means 2000-2069, others
// count from 1900 ("90" is 1990). None after printing "syntax error on date: \"%s\"\n",
// "Invalid month: %s\n" or "Invalid day: %s\n".
std::optional<pick_when_t> parse_pick_date(std::string_view word, bool ukdate,
                                           const std::tm& today);

// An age read from -a's words: an optional "+" or "-", then groups of a number and a
// unit word (d day, w week, m month of 30 days, y year of 365 days; first letter, any
// case), separated by blanks or commas.
struct pick_age_t {
    long long seconds = 0;  // the age
    bool before = false;
    bool after = false;
    std::size_t words = 0;  // words the age took
};

// None (nothing printed) when no group is found or a unit letter is unknown.
std::optional<pick_age_t> parse_pick_age(std::span<const std::string> words);

// The calendar date of a date value in the zone it was written in; none when the value
// cannot be broken down.
std::optional<pick_date_t> value_date(std::string_view value);

// Whether a message dated msg falls on the day of when, or before or after it as its
// relation allows.
bool date_matches(const pick_date_t& msg, const pick_when_t& when);

// "Jan. 5, 1990": the date as the progress line shows it.
std::string date_text(const pick_date_t& date);

}  // namespace pelm
