// glob_match: literals, "?", "*", sets, braces, backslashes, and the start-up quiet test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text.h"

namespace pelm {
namespace {

struct row_t {
    std::string text;
    std::string pattern;
    bool matches;
};

void check(const std::vector<row_t>& rows) {
    for (const row_t& row : rows) {
        SCOPED_TRACE("text \"" + row.text + "\", pattern \"" + row.pattern + "\"");
        EXPECT_EQ(glob_match(row.text, row.pattern), row.matches);
    }
}

// ---- Empty texts and patterns ----
TEST(GlobMatchTest, EmptyTextsAndPatterns) {
    check({
        {"", "", true},
        {"a", "", false},
        {"", "a", false},
        {"", "*", true},
        {"", "**", false},
        {"", "?", false},
        {"", "{,a}", true},
        {"", "{a,b}", false},
        {"", "[a]", false},
    });
}

// ---- Literals and "?" ----
TEST(GlobMatchTest, LiteralsAndSingleCharacters) {
    check({
        {"abc", "abc", true},
        {"abc", "ABC", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {std::string("a\0c", 3), "a?c", true},
    });
}

// ---- "*" ----
TEST(GlobMatchTest, StarsTakeAnyRun) {
    check({
        {"abc", "*", true},
        {"abc", "a*", true},
        {"a", "a*", true},
        {"abc", "*c", true},
        {"abc", "*b", false},
        {"abcbd", "a*b*d", true},
        {"abc", "a**c", true},
        {"ac", "a*b*c", false},
        // What follows a star may match nothing.
        {"ab", "*{,y}", true},
        {"ab", "a*{,y}", true},
        // At the end of the text only a single star or braces are left to match.
        {"a", "a**", false},
        {"x.c", "*.c", true},
        {".c", "*.c", true},
        // Many stars against a long text that fails: answered at once, not by trying
        // every way to share out the text.
        {std::string(511, 'a'), "*a*a*a*a*a*a*a*a*a*a*b", false},
        {std::string(511, 'a') + "b", "*a*a*a*a*a*a*a*a*a*a*b", true},
    });
}

// ---- Sets ----
TEST(GlobMatchTest, SetsMatchOneCharacter) {
    check({
        {"ace", "a[b-d]e", true},
        {"afe", "a[b-d]e", false},
        {"abe", "a[xb]e", true},
        {"a-e", "a[-x]e", true},
        {"a]e", "a[\\]]e", true},
        {"a,", "a[ \\,]", true},
        {"a\\", "a[ \\,]", false},
        // No negation: "!" and "^" are members.
        {"!", "[!a]", true},
        {"b", "[!a]", false},
        {"^", "[^a]", true},
        // Never closed, or a range without its upper end: never a match.
        {"a", "[a", false},
        {"a", "[a-]", false},
        {"a", "[]", false},
        {"\xe9", "[\xe0-\xef]", true},
    });
}

// ---- Braces ----
TEST(GlobMatchTest, BracesTryEachAlternative) {
    check({
        {"ayz", "a{x,y}z", true},
        {"axz", "a{x,y}z", true},
        {"az", "a{x,y}z", false},
        {"az", "a{,x}z", true},
        {"a1z", "a{x,{1,2}}z", true},
        {"a,z", "a{\\,}z", true},
        {"a}z", "a{\\}}z", true},
        {"ab", "a{b", false},
        {"abc", "{a*,x}c", true},
        {"abcd", "*{c,x}d", true},
    });
}

// ---- Backslashes ----
TEST(GlobMatchTest, BackslashesMakeCharactersOrdinary) {
    check({
        {"*", "\\*", true},
        {"a", "\\*", false},
        {"?", "\\?", true},
        {"[a]", "\\[a]", true},
        {"a\\", "a\\", true},
        {"a\\b", "a\\\\b", true},
    });
}

// ---- The start-up test of variable quiet ----
TEST(GlobMatchTest, QuietStartupPattern) {
    const std::string quiet = "{,{,*[ \\,]}startup{,[ \\,]*}}";
    check({
        {"", quiet, true},
        {"startup", quiet, true},
        {"a startup b", quiet, true},
        {"x,startup", quiet, true},
        {"startup,x", quiet, true},
        {"startups", quiet, false},
        {"xstartup", quiet, false},
        {"x\\startup", quiet, false},
        {"other", quiet, false},
    });
}

}  // namespace
}  // namespace pelm
