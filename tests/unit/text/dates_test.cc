// Date values: the accepted written forms and the order they are tried in, the parser's
// messages, zone offsets, months, and the formatters in the value's own zone and in local
// time. The host zone is PST8PDT throughout.
#include "text/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/glob_flags.h"
#include "platform/environ.h"
#include "support/fixtures.h"

namespace pelm {
namespace {

constexpr std::time_t winter_now = 1700000000;  // 2023-11-14, PST in effect
constexpr std::time_t summer_now = 1690000000;  // 2023-07-22, PDT in effect
constexpr std::time_t may_2_1990 = 641680200;   // 1990-05-02 13:30:00 PDT

class Dates : public ::testing::Test {
private:
    test::scoped_tz_t zone_{"PST8PDT"};
};

struct parsed_t {
    std::optional<std::string> value;
    std::string printed;
};

parsed_t parse_capturing(const std::string& text, std::uint32_t flags,
                         std::time_t now = winter_now) {
    testing::internal::CaptureStdout();
    std::optional<std::string> value = parse_date(text, flags, now);
    std::fflush(stdout);
    return {value, testing::internal::GetCapturedStdout()};
}

// ---- parse_date: one row per accepted form, in the order they are tried ---------------

struct parse_row_t {
    const char* text;
    const char* value;
};

TEST_F(Dates, EachFormParsesToItsValue) {
    const parse_row_t rows[] = {
        // 1: day month year hh:mm:ss zone
        {"15 Apr 1990 13:24:07 -0700", "640211040Sun-0700"},
        // the trap: without seconds pattern 1 stops at hh:mm and the zone is not read
        {"15 Apr 1990 13:24 -0700", "640214640SunPST"},
        // 2: a weekday word first; the same instant as the -0700 form
        {"Sun, 15 Apr 90 13:24:07 PDT", "640211040SunPDT"},
        {"Tue, 2 Jan 90 00:00:00 pdt", "631263600Tuepdt"},  // zone as written, found as PDT
        // 3: the separator form, local zone; the blanks and tab before it are skipped
        {" \tSun Apr 15 13:24:07 1990", "640214640SunPST"},
        // 4, 5: hhmm joined to a numeric or named zone by a minus sign
        {"15 Apr 90 1324-0700", "640211040Sun-0700"},
        {"15 Apr 90 1324-EST", "640203840SunEST"},
        // 6: hhmm and a zone, or no zone
        {"15 Apr 90 1324 EDT", "640200240SunEDT"},
        {"15 Apr 90 1324", "640214640SunPST"},
        // 7: a comma after the year; a zone that is not a minus offset is dropped
        {"15 Apr 90, 13:24:07 -0700", "640211040Sun-0700"},
        {"15 Apr 90, 13:24:07 PDT", "640214640SunPST"},
        // 8: only reached with day 0, which pattern 1 refuses; pm adds 12 hours
        {"0 May 1990 01:30:00 pm GMT", "641482200MonGMT"},
        // 9: weekday month day year time zone
        {"Sun Apr 15 1990 13:24:07 CDT", "640203840SunCDT"},
        // 10, 11: the zone before the year, with and without seconds
        {"Sun Apr 15 13:24:07 MDT 1990", "640207440SunMDT"},
        {"Sun Apr 15 13:24 MST 1990", "640211040SunMST"},
        // 12, 13: day-month-year
        {"2-May-90 12:30", "641680200WedPST"},
        {"Wed, 2-May-1990 12:30", "641680200WedPST"},
        // 14: the numeric form year-month-day is not taken as a month word "05"
        {"90-05-02 12:30", "641680200WedPST"},
        {"1990-05-02 12:30", "641680200WedPST"},
        // 15: month day time year zone
        {"Apr 15 13:24:07 1990 +1000", "640149840Sun+1000"},
    };
    for (const parse_row_t& row : rows) {
        parsed_t got = parse_capturing(row.text, WARNING);
        EXPECT_EQ(got.value, std::optional<std::string>(row.value)) << row.text;
        EXPECT_EQ(got.printed, "") << row.text;
    }
}

TEST_F(Dates, YearsMonthsAndZones) {
    const parse_row_t rows[] = {
        // two-digit and four-digit years give the same value and weekday
        {"1 Jan 05 00:00:00 -1130", "1104579000Sat-1130"},
        {"1 Jan 2005 00:00:00 -1130", "1104579000Sat-1130"},
        {"1 Jan 70 00:00:00 GMT", "0ThuGMT"},
        {"1 Jan 69 00:00:00 GMT", "3124224000TueGMT"},  // 00-69 are 2000-2069
        // leap days and the century rules
        {"29 Feb 2000 23:59:00 Z", "951868740TueZ"},
        {"1 Mar 2100 00:00:00 GMT", "4107542400MonGMT"},
        {"1 Jan 2101 00:00:00 GMT", "4133980800SatGMT"},
        // months are told by their first letters only, so Foo is February
        {"1 Foo 1990 10:00:00 GMT", "633866400ThuGMT"},
        {"1 SEPTEMBER 1990 10:00:00 GMT", "652183200SatGMT"},
        // the local zone is the one in effect now, standard or daylight
        {"1 Jan 1990 00:00 +0000", "631180800MonPST"},
        // a date near the epoch east of GMT lies before it
        {"1 Jan 1970 00:30:00 +0100", "-1800Thu+0100"},
    };
    for (const parse_row_t& row : rows)
        EXPECT_EQ(parse_date(row.text, 0, winter_now), std::optional<std::string>(row.value))
            << row.text;
    EXPECT_EQ(parse_date("1 Jan 1990 00:00 +0000", 0, summer_now),
              std::optional<std::string>("631177200MonPDT"));
}

// ---- parse_date: refusals and their messages ------------------------------------------

struct refusal_row_t {
    const char* text;
    std::uint32_t flags;
    const char* printed;
};

TEST_F(Dates, RefusalsPrintTheirMessage) {
    const refusal_row_t rows[] = {
        // a bad month is reported whether or not warning is set
        {"1 Zzz 1990 10:00:00 GMT", 0, "bad month: Zzz\n"},
        {"Sun, 15 Xyz 90 13:24:07 PDT", WARNING, "bad month: Xyz\n"},
        {"90-13-02 12:30", 0, "bad month: 13\n"},
        {"90-00-02 12:30", 0, "bad month: 0\n"},
        // an unknown form only with warning, showing the text after the blanks
        {"no date here", 0, ""},
        {" \tno date here", WARNING, "Unknown date format: no date here\n"},
        {"", WARNING, "Unknown date format: \n"},
        {"12:30", WARNING, "Unknown date format: 12:30\n"},
        {"Sun Apr 15 13:24 MST", WARNING, "Unknown date format: Sun Apr 15 13:24 MST\n"},
    };
    for (const refusal_row_t& row : rows) {
        parsed_t got = parse_capturing(row.text, row.flags);
        EXPECT_EQ(got.value, std::nullopt) << row.text;
        EXPECT_EQ(got.printed, row.printed) << row.text;
    }
}

TEST_F(Dates, LongWordsAreReadInBoundedPieces) {
    // A month word longer than any month leaves its tail for the next field, which then
    // fails to read; nothing is written past the field.
    const std::string long_month = "1 Sep" + std::string(100000, 'x') + " 1990 10:00:00 GMT";
    EXPECT_EQ(parse_date(long_month, 0, winter_now), std::nullopt);
    const std::string long_zone = "15 Apr 1990 13:24:07 " + std::string(100000, 'Z');
    EXPECT_EQ(parse_date(long_zone, 0, winter_now),
              std::optional<std::string>("640185840SunZZZZZZZ"));
    const std::string long_dashed = "2-" + std::string(100000, 'M') + "-90 12:30";
    EXPECT_EQ(parse_capturing(long_dashed, WARNING).value, std::nullopt);
}

// ---- getzoff and month_number ---------------------------------------------------------

TEST(Getzoff, NumericNamedAndMilitaryZones) {
    const struct {
        const char* zone;
        std::int32_t offset;
    } rows[] = {
        {"", 0},          {"+1000", 36000},  {"-1130", -41400}, {"-0700", -25200},
        {"+0000", 0},     {"+9999", 362340}, {"+10", 0},        {"0700", 0},
        {"GMT", 0},       {"pdt", -25200},   {"PsT", -28800},   {"NST", -12600},
        {"ACST", 34200},  {"AESST", 39600},  {"EET", 0},        {"MET", -3600},
        {"WET", -7200},   {"A", 3600},       {"n", -3600},      {"I", 32400},
        {"K", 36000},     {"M", 43200},      {"Y", -43200},     {"z", 0},
        {"J", 0},         {"XYZ", 0},        {"GMT+1", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(getzoff(row.zone), row.offset) << row.zone;
}

TEST(MonthNumber, FirstLettersOnly) {
    const struct {
        const char* word;
        int month;
    } rows[] = {
        {"Jan", 1},  {"feb", 2},  {"MAR", 3},  {"Apr", 4},  {"May", 5},  {"Jun", 6},
        {"Jul", 7},  {"Aug", 8},  {"Sep", 9},  {"Oct", 10}, {"Nov", 11}, {"Dec", 12},
        {"June", 6}, {"Foo", 2},  {"Dxx", 12}, {"apx", 4},  {"Zzz", -1}, {"", -1},
        {"j", -1},   {"Jux", -1}, {"ma", -1},  {"Max", -1}, {"Ax", -1},  {"05", -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(month_number(row.word), row.month) << row.word;
}

// ---- time2gmt --------------------------------------------------------------------------

TEST(Time2gmt, YearRulesAndSign) {
    auto tm_of = [](int year, int mon, int mday, int hour, int min, int sec) {
        std::tm tm{};
        tm.tm_year = year;
        tm.tm_mon = mon;
        tm.tm_mday = mday;
        tm.tm_hour = hour;
        tm.tm_min = min;
        tm.tm_sec = sec;
        return tm;
    };
    const long may_2_1990_gmt = 641651400;  // 12:30:00 GMT
    EXPECT_EQ(time2gmt(tm_of(90, 4, 2, 12, 30, 0), "", 1), may_2_1990_gmt);
    EXPECT_EQ(time2gmt(tm_of(1990, 4, 2, 12, 30, 0), "GMT", 1), may_2_1990_gmt);
    EXPECT_EQ(time2gmt(tm_of(90, 4, 2, 12, 30, 0), "PDT", 1), may_2_1990_gmt + 25200);
    EXPECT_EQ(time2gmt(tm_of(90, 4, 2, 12, 30, 0), "PDT", -1), may_2_1990_gmt - 25200);
    EXPECT_EQ(time2gmt(tm_of(90, 4, 2, 12, 30, 0), "PDT", 0), may_2_1990_gmt);
    EXPECT_EQ(time2gmt(tm_of(90, 4, 2, 12, 30, 59), "", 1), may_2_1990_gmt + 59);
    // 5 and 105 are both 2005
    EXPECT_EQ(time2gmt(tm_of(5, 0, 1, 0, 0, 0), "", 1), 1104537600);
    EXPECT_EQ(time2gmt(tm_of(105, 0, 1, 0, 0, 0), "", 1), 1104537600);
    // a month past December counts on into the next year
    EXPECT_EQ(time2gmt(tm_of(89, 16, 2, 12, 30, 0), "", 1), may_2_1990_gmt);
    EXPECT_EQ(time2gmt(tm_of(91, -8, 2, 12, 30, 0), "", 1), may_2_1990_gmt);
}

// ---- date_to_string: the value's own zone ---------------------------------------------

struct shown_row_t {
    const char* value;
    std::uint32_t flags;
    const char* whole;
    const char* time;
};

TEST_F(Dates, DateToStringShowsTheWrittenZone) {
    const shown_row_t rows[] = {
        {"640211040Sun-0700", 0, "Apr 15,  1:24pm", " 1:24pm"},
        {"640211040Sun-0700", MIL_TIME, "Apr 15, 13:24", "13:24"},
        {"640149840Sun+1000", 0, "Apr 15,  1:24pm", " 1:24pm"},
        {"640211040SunPDT", 0, "Apr 15,  1:24pm", " 1:24pm"},
        {"631152300MonGMT", 0, "Jan  1, 12:05am", "12:05am"},
        {"631152300MonGMT", MIL_TIME, "Jan  1,  0:05", " 0:05"},
        {"631199100MonGMT", 0, "Jan  1,  1:05pm", " 1:05pm"},
        {"631195200MonGMT", 0, "Jan  1, 12:00pm", "12:00pm"},
        {"631195200MonFOO", 0, "Jan  1, 12:00pm", "12:00pm"},  // unknown zone is GMT
        {"-1800Thu+0100", 0, "Jan  1, 12:30am", "12:30am"},
        {"0000000000XXX", 0, "Jan  1, 12:00am", "12:00am"},
        {"-3600ThuGMT", 0, "Unknown date/time", "??:??"},
        {"99999999999999999999ThuGMT", 0, "Unknown date/time", "??:??"},
        {"", 0, "Unknown date/time", "??:??"},
        {"junk", 0, "Unknown date/time", "??:??"},
    };
    for (const shown_row_t& row : rows) {
        date_parts_t p = date_to_string(row.value, row.flags);
        EXPECT_EQ(p.whole, row.whole) << row.value;
        EXPECT_EQ(p.time, row.time) << row.value;
    }
}

TEST_F(Dates, DateToStringParts) {
    date_parts_t p = date_to_string("640211040Sun-0700", 0);
    EXPECT_EQ(p.year, "1990");
    EXPECT_EQ(p.month, "Apr");
    EXPECT_EQ(p.day, "15");
    EXPECT_EQ(p.weekday, "Sun");
    EXPECT_EQ(p.zone, "-0700");

    date_parts_t none = date_to_string("-3600ThuGMT", 0);
    EXPECT_EQ(none.year, "????");
    EXPECT_EQ(none.month, "???");
    EXPECT_EQ(none.day, "??");

    date_parts_t no_zone = date_to_string(no_date_value, 0);
    EXPECT_EQ(no_zone.weekday, "XXX");
    EXPECT_EQ(no_zone.zone, "");
}

// ---- date_ctime, format_time, rfc_date: local time --------------------------------------

TEST_F(Dates, DateCtimeIsLocal) {
    EXPECT_EQ(date_ctime("641680200WedPST"), "Wed May  2 13:30:00 1990\n");
    EXPECT_EQ(date_ctime("641680200Wed+1000"), "Wed May  2 13:30:00 1990\n");
    EXPECT_EQ(date_ctime(no_date_value), "Wed Dec 31 16:00:00 1969\n");
    EXPECT_EQ(date_ctime("99999999999999999WedGMT"), "Wed Dec 31 16:00:00 1969\n");
    // the rewritten separator line must still read as a date
    EXPECT_TRUE(parse_date(date_ctime("641680200WedPST"), 0, winter_now).has_value());
}

TEST_F(Dates, FormatTimeLetters) {
    const struct {
        const char* letters;
        std::time_t when;
        std::uint32_t flags;
        const char* text;
        std::size_t used;
    } rows[] = {
        {"DMNTY", may_2_1990, 0, "Wed May 2 1:30 1990", 5},
        {"WMNTy", may_2_1990, MIL_TIME, "Wed May 2 13:30 90", 5},
        {"T", 631152300, 0, "4:05", 1},              // 16:05 PST
        {"T", 631181100, 0, "12:05", 1},             // 00:05 PST
        {"T", 631181100, MIL_TIME, " 0:05", 1},
        {"MN %x", may_2_1990, 0, "May 2", 2},
        {"N", 0, 0, "2", 1},                         // 0 is now
        {"", may_2_1990, 0, "", 0},
        {"x", may_2_1990, 0, "", 0},
    };
    for (const auto& row : rows) {
        std::size_t used = 99;
        EXPECT_EQ(format_time(row.letters, row.when, row.flags, may_2_1990, &used), row.text)
            << row.letters;
        EXPECT_EQ(used, row.used) << row.letters;
    }
}

TEST_F(Dates, RfcDateAndLocalZone) {
    EXPECT_EQ(rfc_date(may_2_1990), "Wed, 2 May 1990 13:30:00 PDT");
    EXPECT_EQ(rfc_date(631152300), "Sun, 31 Dec 1989 16:05:00 PST");
    // what rfc_date writes reads back as the same instant
    EXPECT_EQ(parse_date(rfc_date(may_2_1990), 0, winter_now),
              std::optional<std::string>("641680200WedPDT"));

    std::string zone;
    std::tm tm = local_zone(summer_now, &zone);
    EXPECT_EQ(zone, "PDT");
    EXPECT_EQ(tm.tm_year, 123);
    platform::env_set("TZ", "<ABCDEFGHIJ>-3");
    local_zone(winter_now, &zone);
    EXPECT_EQ(zone, "ABCDEFG");
}

}  // namespace
}  // namespace pelm
