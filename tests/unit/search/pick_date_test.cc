#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/core.h"
#include "search/pick_date.h"
#include "text/text.h"

namespace pelm {
namespace {

// Today is 20 May 1990.
std::tm today() {
    // A tm counts years from 1900 and months from 0, so May is 4. The fields not set here stay
    // zero.
    std::tm tm{};
    tm.tm_year = 90;
    tm.tm_mon = 4;
    tm.tm_mday = 20;
    return tm;
}

struct date_row_t {
    std::string word;
    bool ukdate;
    int year, month, day;  // years since 1900, 0-11, 1-31
    bool before, after;
};

TEST(PickDate, Words) {
    // Fields are read in order, month first or, with ukdate, day first. So "3" is 20 March without
    // ukdate, where the day comes from today, and 3 May with it, where the month does. A year of
    // four digits loses 1900 (1990 gives 90), and "05" means 2005, stored as 105. The year of
    // twenty digits is held at 1000000 before the subtraction, so it cannot overflow.
    const date_row_t rows[] = {
        {"12/25/90", false, 90, 11, 25, false, false},
        {"25/12/90", true, 90, 11, 25, false, false},
        {"13/1/90", true, 90, 0, 13, false, false},
        // relations, with blanks after the sign
        {"+1/15", false, 90, 0, 15, false, true},
        {"-1/15", false, 90, 0, 15, true, false},
        {"- \t1/15", false, 90, 0, 15, true, false},
        // missing or empty fields are today's
        {"/5", false, 90, 4, 5, false, false},
        {"3", false, 90, 2, 20, false, false},
        {"3", true, 90, 4, 3, false, false},
        {"//89", false, 89, 4, 20, false, false},
        {"1/2/", false, 90, 0, 2, false, false},
        // years: two digits as typed from 1900, four digits, and this century
        {"1/15/1990", false, 90, 0, 15, false, false},
        {"1/15/05", false, 105, 0, 15, false, false},
        {"1/15/2005", false, 105, 0, 15, false, false},
        {"1/15/70", false, 70, 0, 15, false, false},
        {"1/15/99999999999999999999", false, 1000000 - 1900, 0, 15, false, false},
    };
    for (const date_row_t& row : rows) {
        SCOPED_TRACE(row.word + (row.ukdate ? " ukdate" : ""));
        testing::internal::CaptureStdout();
        std::optional<pick_when_t> w = parse_pick_date(row.word, row.ukdate, today());
        // Program output may still wait in a buffer of its own. Without the flush the captured
        // text could lack it, and the check for silence would prove nothing.
        flush_output();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(w.has_value());
        EXPECT_EQ(w->date.year, row.year);
        EXPECT_EQ(w->date.month, row.month);
        EXPECT_EQ(w->date.day, row.day);
        EXPECT_EQ(w->before, row.before);
        EXPECT_EQ(w->after, row.after);
    }
}

struct bad_date_row_t {
    std::string word;
    bool ukdate;
    std::string message;
};

TEST(PickDate, BadWords) {
    // A range message shows the word from the bad field on. With ukdate, "1/13/90" takes 1 as the
    // day and then fails at "13/90". A syntax message shows what is left where reading stopped,
    // which is an empty text after a lone "-".
    const bad_date_row_t rows[] = {
        {"13/1/90", false, "Invalid month: 13/1/90\n"},
        {"1/13/90", true, "Invalid month: 13/90\n"},
        {"0/1", false, "Invalid month: 0/1\n"},
        {"1/32/90", false, "Invalid day: 32/90\n"},
        {"0/1", true, "Invalid day: 0/1\n"},
        {"x", false, "syntax error on date: \"x\"\n"},
        {"+ x", false, "syntax error on date: \"x\"\n"},
        {"-", false, "syntax error on date: \"\"\n"},
        {"1/2x", false, "syntax error on date: \"x\"\n"},
        {"1/2/3/4", false, "syntax error on date: \"4\"\n"},
    };
    for (const bad_date_row_t& row : rows) {
        SCOPED_TRACE(row.word);
        testing::internal::CaptureStdout();
        std::optional<pick_when_t> w = parse_pick_date(row.word, row.ukdate, today());
        flush_output();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.message);
        EXPECT_FALSE(w.has_value());
    }
}

// The field words_taken is how many leading words belong to the age; the caller continues after
// them. The other fields are not compared when ok is false.
struct age_row_t {
    std::vector<std::string> words;
    bool ok;
    long long seconds;
    std::size_t words_taken;
    bool before, after;
};

TEST(PickDate, Ages) {
    const long long day = 86400;
    // Groups of number and unit add up, within one word or across several. "1w," "3" "Days" gives
    // 7 + 3 = 10 days from three words, and "lunch" is left alone. A month is 30 days and a year
    // 365, which is 31536000 seconds. A sign standing alone counts as a word, so "-" "3" "weeks"
    // takes three.
    const age_row_t rows[] = {
        {{"2", "days"}, true, 2 * day, 2, false, false},
        {{"2d"}, true, 2 * day, 1, false, false},
        {{"1w,", "3", "Days", "lunch"}, true, 10 * day, 3, false, false},
        {{"1", "month", "2y"}, true, 30 * day + 2 * 31536000, 3, false, false},
        {{"+2d", "x"}, true, 2 * day, 1, false, true},
        {{"-", "3", "weeks"}, true, 21 * day, 3, true, false},
        {{"2d,3w"}, true, 23 * day, 1, false, false},
        {{"2", "lunch"}, false, 0, 0, false, false},  // unknown unit letter
        {{"2"}, false, 0, 0, false, false},           // no unit
        {{"lunch"}, false, 0, 0, false, false},       // no group
        {{}, false, 0, 0, false, false},
    };
    for (const age_row_t& row : rows) {
        std::string shown;
        for (const std::string& w : row.words) shown += w + " ";
        SCOPED_TRACE(shown);
        std::optional<pick_age_t> age = parse_pick_age(row.words);
        ASSERT_EQ(age.has_value(), row.ok);
        // A row that is expected to fail has no age to look into.
        if (!age) continue;
        EXPECT_EQ(age->seconds, row.seconds);
        EXPECT_EQ(age->words, row.words_taken);
        EXPECT_EQ(age->before, row.before);
        EXPECT_EQ(age->after, row.after);
    }
}

struct compare_row_t {
    pick_date_t msg;
    bool before, after;
    bool matches;
};

TEST(PickDate, DateTest) {
    const pick_date_t given{90, 4, 20};
    // The order is year, then month, then day. 1 May 1990 plus a month, {90, 5, 1}, is after {90,
    // 4, 20} although 1 is less than 20, and {89, 11, 31} is before it although both month and day
    // are greater. The given day itself matches with either flag.
    const compare_row_t rows[] = {
        // no relation: exactly that day
        {{90, 4, 20}, false, false, true},
        {{90, 4, 21}, false, false, false},
        {{91, 4, 20}, false, false, false},
        // on or before
        {{90, 4, 20}, true, false, true},
        {{90, 4, 19}, true, false, true},
        {{89, 11, 31}, true, false, true},
        {{90, 3, 30}, true, false, true},
        {{90, 4, 21}, true, false, false},
        {{90, 5, 1}, true, false, false},
        // on or after: a later month wins over an earlier day
        {{90, 5, 1}, false, true, true},
        {{91, 0, 1}, false, true, true},
        {{90, 4, 19}, false, true, false},
        {{89, 11, 31}, false, true, false},
    };
    for (const compare_row_t& row : rows) {
        SCOPED_TRACE(std::to_string(row.msg.year) + "/" + std::to_string(row.msg.month) + "/" +
                     std::to_string(row.msg.day) + (row.before ? " before" : "") +
                     (row.after ? " after" : ""));
        pick_when_t when{given, row.before, row.after};
        EXPECT_EQ(date_matches(row.msg, when), row.matches);
    }
}

TEST(PickDate, ValueDateIsInTheWrittenZone) {
    // 23:30 on 1 May in -0700 is already 2 May in GMT; the message's own day counts.
    std::optional<std::string> v = parse_date("1 May 1990 23:30:00 -0700", 0, 0);
    ASSERT_TRUE(v.has_value());
    // The day is taken from the value that parse_date returns, so the zone has to survive in that
    // value. A conversion to GMT on the way would give 2 here.
    std::optional<pick_date_t> d = value_date(*v);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->year, 90);
    EXPECT_EQ(d->month, 4);
    EXPECT_EQ(d->day, 1);
    EXPECT_FALSE(value_date("junk").has_value());
    // Month 0 is January and year 90 is printed in full as 1990.
    EXPECT_EQ(date_text({90, 0, 5}), "Jan. 5, 1990");
}

}  // namespace
}  // namespace pelm
