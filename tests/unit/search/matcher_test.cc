#include <gtest/gtest.h>

#include <string>

#include "platform/regex.h"
#include "search/matcher.h"

namespace pelm {
namespace {

using namespace std::string_literals;

struct match_row_t {
    std::string pattern;
    std::string text;
    bool ignore_case;
    bool matches;
};

TEST(PickMatcher, ExtendedSyntaxAgainstLines) {
    const match_row_t rows[] = {
        // plain text anywhere in the line
        {"lunch", "Subject: Re: lunch today\n", false, true},
        {"lunch", "Subject: dinner\n", false, false},
        // alternation, grouping, repetition
        {"bob|alice", "From: alice@x\n", false, true},
        {"(ab)+c", "xxababcxx", false, true},
        {"(ab)+c", "xxacxx", false, false},
        {"colou?r", "color", false, true},
        {"go*gle", "ggle", false, true},
        // brackets, dot, escapes
        {"[0-9][0-9]*x", "n 12x", false, true},
        {"[^a-z]", "abc", false, false},
        {"a.c", "abc", false, true},
        {"a\\.c", "abc", false, false},
        {"a\\.c", "a.c", false, true},
        // GNU word anchors and escapes
        {"\\<bob\\>", "to bob, cc", false, true},
        {"\\<bob\\>", "bobby", false, false},
        {"\\<bob", "kabob", false, false},
        {"\\w+@\\w", "at bob@host", false, true},
        // in a bracket expression a backslash is a member, "]" first is one too
        {"[a\\]", "x\\y", false, true},
        {"[\\]a]", "\\a]", false, true},
        {"[\\]a]", "]", false, false},
        {"[]x]", "]", false, true},
        {"[^]x]", "]", false, false},
        {"[[:digit:]]+z", "12z", false, true},
        {"[[:alpha:]]", "123", false, false},
        // anchors: the line end is not part of the line, LF or CR LF
        {"^From ", "From bob Mon Jan  1\n", false, true},
        {"^bob", "From bob\n", false, false},
        {"today$", "lunch today\n", false, true},
        {"today$", "lunch today\r\n", false, true},
        {"today$", "lunch today.\n", false, false},
        // a NUL byte is an ordinary byte: the text after it is searched too
        {"after", "before\0after\n"s, false, true},
        // case: the text is lower-cased, the pattern is the caller's
        {"lunch", "LUNCH", true, true},
        {"lunch", "LUNCH", false, false},
        {"LUNCH", "lunch", true, false},
        // an empty text still matches what may be empty
        {"^$", "\n", false, true},
    };
    for (const match_row_t& row : rows) {
        SCOPED_TRACE(row.pattern + " / " + row.text);
        platform::ere_t re;
        ASSERT_EQ(re.compile(row.pattern), platform::ere_compile_t::ok);
        EXPECT_EQ(text_matches(re, row.text, row.ignore_case), row.matches);
    }
}

// The folded form matches UTF-8 text with case folded beyond ASCII; compiling again drops
// it, and a pattern that is no UTF-8 gets none.
TEST(PickMatcher, FoldedFormBeyondAscii) {
    platform::ere_t re;
    EXPECT_FALSE(re.compile_folded("daud\xC3\xA9"));  // nothing compiled yet
    ASSERT_EQ(re.compile("daud\xC3\xA9"), platform::ere_compile_t::ok);
    EXPECT_FALSE(text_matches(re, "DAUD\xC3\x89\n", true));
    ASSERT_TRUE(re.compile_folded("daud\xC3\xA9"));
    EXPECT_TRUE(text_matches(re, "DAUD\xC3\x89\n", true));
    EXPECT_TRUE(text_matches(re, "Daud\xC3\xA9", true));
    EXPECT_FALSE(text_matches(re, "DAUD\xC3\x89", false));  // without -i: bytes as they are
    EXPECT_FALSE(text_matches(re, "DAUDE", true));
    ASSERT_EQ(re.compile("daud\xC3\xA9"), platform::ere_compile_t::ok);
    EXPECT_FALSE(text_matches(re, "DAUD\xC3\x89", true));
    EXPECT_FALSE(re.compile_folded("caf\xE9"));  // Latin-1 bytes: no UTF-8 form
    EXPECT_FALSE(re.search_folded("caf\xE9"));
}

TEST(PickMatcher, BadPatternLeavesNothingCompiled) {
    platform::ere_t re;
    EXPECT_FALSE(re);
    EXPECT_FALSE(re.search("anything"));
    ASSERT_EQ(re.compile("good"), platform::ere_compile_t::ok);
    EXPECT_TRUE(re);
    for (const std::string& bad : {"(open"s, "a["s, "*lead"s, "x\0y"s}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(re.compile(bad), platform::ere_compile_t::invalid);
        EXPECT_FALSE(re);
        EXPECT_FALSE(re.search("good"));
    }
}

// Counted repetitions multiply what the matcher must build: past the limit a pattern is
// refused, never compiled. Stacked quantifiers stay cheap, and matching stays linear.
TEST(PickMatcher, CostIsBounded) {
    platform::ere_t re;
    ASSERT_EQ(re.compile("good"), platform::ere_compile_t::ok);
    for (const std::string& costly :
         {"a{1,32767}{1,32767}"s, "a{1001}"s, "(a{1,100}){1,100}"s, "((a{1,30}){1,30}){1,30}"s}) {
        SCOPED_TRACE(costly);
        EXPECT_EQ(re.compile(costly), platform::ere_compile_t::too_complex);
        EXPECT_FALSE(re);
    }
    std::string stacked = "a";
    for (int i = 0; i < 20; ++i) stacked += "+*";
    const std::string long_text(100000, 'x');
    const match_row_t rows[] = {
        {"a{1000}", std::string(1000, 'a'), false, true},
        {stacked, "xay", false, true},
        {"a" + std::string(40, '+'), "baa", false, true},
        {"(x+x+)+y", long_text, false, false},
        {"((((x*)*)*)*)*z", long_text, false, false},
    };
    for (const match_row_t& row : rows) {
        SCOPED_TRACE(row.pattern);
        ASSERT_EQ(re.compile(row.pattern), platform::ere_compile_t::ok);
        EXPECT_EQ(text_matches(re, row.text, row.ignore_case), row.matches);
    }
}

TEST(PickMatcher, PatternAsCompiled) {
    EXPECT_EQ(pick_pattern("", false), "");
    EXPECT_EQ(pick_pattern("\\-x", false), "-x");
    EXPECT_EQ(pick_pattern("\\\\x", false), "\\x");  // only one backslash goes
    EXPECT_EQ(pick_pattern("Re: LUNCH", true), "re: lunch");
    EXPECT_EQ(pick_pattern("Re: LUNCH", false), "Re: LUNCH");
    // an escaped letter keeps its case ("\\W" is not "\\w"); in a bracket a backslash is
    // a member, so the letter after it is lowered like any other
    EXPECT_EQ(pick_pattern("SIGNED\\WIN\\B", true), "signed\\Win\\B");
    EXPECT_EQ(pick_pattern("[\\W]X[]A][[:ALPHA:]B]\\S", true), "[\\w]x[]a][[:alpha:]b]\\S");
    EXPECT_EQ(lower_text("A\xC4z\0Z"s), "a\xC4z\0z"s);
}

}  // namespace
}  // namespace pelm
