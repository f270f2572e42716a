// mk_argv: words, quoting, separator marks, the unexpanded rest and the limits. The
// expanding mode expands through the command language, which every unit program installs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "text/tokenizer.h"

namespace pelm {
namespace {

using namespace std::string_literals;

struct split_t {
    std::optional<word_vec_t> vec;
    std::string printed;
};

split_t split(const std::string& line, bool expand) {
    testing::internal::CaptureStdout();
    std::optional<word_vec_t> vec = mk_argv(line, expand);
    return {std::move(vec), testing::internal::GetCapturedStdout()};
}

// The positions of marked separators, so a row states them in one short list.
std::vector<std::size_t> marks_of(const word_vec_t& vec) {
    std::vector<std::size_t> marks;
    for (std::size_t i = 0; i < vec.is_sep.size(); ++i)
        if (vec.is_sep[i]) marks.push_back(i);
    return marks;
}

class TokenizerTest : public testing::Test {
protected:
    void SetUp() override { core_state = {}; }
};

struct row_t {
    const char* what;
    std::string line;
    bool expand;
    std::vector<std::string> words;
    std::vector<std::size_t> marks;  // indexes of words carrying the separator mark
};

// ---- Words, quotes, escapes and separators in both modes ----
TEST_F(TokenizerTest, SplitsLinesIntoWords) {
    const std::vector<row_t> rows = {
        {"quotes removed, blanks and ; kept inside", R"(echo "a  b" 'c;d')", true,
         {"echo", "a  b", "c;d"}, {}},
        {"plain mode keeps the quotes", R"(echo "a  b" 'c;d')", false,
         {"echo", R"("a  b")", "'c;d'"}, {}},
        {"each quote protects the other", R"(x "it's" 'say "hi"')", true,
         {"x", "it's", R"(say "hi")"}, {}},
        {"quotes join text into one word", R"(a"b c"d)", true, {"ab cd"}, {}},
        {"escaped ; is an unmarked word", R"(a \; b)", true, {"a", ";", "b"}, {}},
        {"escaped | is an unmarked word", R"(a \| b)", true, {"a", "|", "b"}, {}},
        {"plain mode keeps the escaping backslash", R"(a \; b)", false, {"a", R"(\;)", "b"}, {}},
        {"other escapes keep their backslash", R"(echo \$x \!y \")", true,
         {"echo", R"(\$x)", R"(\!y)", R"(\")"}, {}},
        {"a trailing backslash stays", R"(a\)", true, {R"(a\)"}, {}},
        {"a pipe sign is a marked separator", "pick -f bob | save +bob", true,
         {"pick", "-f", "bob", "|", "save", "+bob"}, {3}},
        {"plain mode marks nothing", "pick -f bob | save +bob", false,
         {"pick", "-f", "bob", "|", "save", "+bob"}, {}},
        {"quoted separators are unmarked", R"(echo ";" '|' x)", true,
         {"echo", ";", "|", "x"}, {}},
        {"the rest after ; is one word, as typed", "set x = 1 ;  echo $x | wc  ", true,
         {"set", "x", "=", "1", ";", "echo $x | wc  "}, {4}},
        {"plain mode splits after ; too", "set x ; echo $x | wc", false,
         {"set", "x", ";", "echo", "$x", "|", "wc"}, {}},
        {"a pipeline before the ; is split", "a | b ; c | d", true,
         {"a", "|", "b", ";", "c | d"}, {1, 3}},
        {"a ; at the end leaves no rest", "a ;  ", true, {"a", ";"}, {1}},
        {"a separator glued to a word ends it and is consumed", "a;b c|d", true,
         {"a", "b", "c", "d"}, {}},
        {"empty quotes make no word", R"(echo "" '')", true, {"echo"}, {}},
        {"white space of every kind separates", " \t\fa \v b\t", true, {"a", "b"}, {}},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        split_t got = split(row.line, row.expand);
        ASSERT_TRUE(got.vec);
        EXPECT_EQ(got.vec->words, row.words);
        EXPECT_EQ(marks_of(*got.vec), row.marks);
        EXPECT_EQ(got.vec->is_sep.size(), got.vec->words.size());
        EXPECT_EQ(got.vec->argc, static_cast<int>(row.words.size()));
        EXPECT_EQ(got.printed, "");
    }
}

TEST_F(TokenizerTest, PlainModeLosesNothingButWhiteSpace) {
    const std::string line = R"(echo "a  b" 'c;d' \; x\|y "q"q)";
    split_t got = split(line, false);
    ASSERT_TRUE(got.vec);
    std::string joined;
    for (const std::string& w : got.vec->words) joined += (joined.empty() ? "" : " ") + w;
    EXPECT_EQ(joined, R"(echo "a  b" 'c;d' \; x\|y "q"q)");
}

TEST_F(TokenizerTest, BytesSurviveInsideWords) {
    const std::string line = "echo a\0b \x01\xff c"s;
    split_t got = split(line, true);
    ASSERT_TRUE(got.vec);
    EXPECT_EQ(got.vec->words,
              (std::vector<std::string>{"echo", std::string("a\0b", 3), "\x01\xff", "c"}));
}

TEST_F(TokenizerTest, NoWordsGivesNone) {
    for (const char* line : {"", "   \t ", R"("")"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(split(line, true).vec);
    }
}

// ---- Unmatched quotes ----
TEST_F(TokenizerTest, UnmatchedQuoteGivesWordsWithArgcMinusOne) {
    split_t expanded = split(R"(echo "abc d)", true);
    ASSERT_TRUE(expanded.vec);
    EXPECT_EQ(expanded.vec->argc, -1);
    EXPECT_EQ(expanded.printed, "Unmatched \".\n");
    EXPECT_EQ(expanded.vec->words, (std::vector<std::string>{"echo", "abc", "d"}));

    split_t single = split("a 'b", true);
    ASSERT_TRUE(single.vec);
    EXPECT_EQ(single.vec->argc, -1);
    EXPECT_EQ(single.printed, "Unmatched '.\n");

    // Plain mode is silent and keeps the quote for the history list.
    split_t plain = split(R"(echo "abc d)", false);
    ASSERT_TRUE(plain.vec);
    EXPECT_EQ(plain.vec->argc, -1);
    EXPECT_EQ(plain.printed, "");
    EXPECT_EQ(plain.vec->words, (std::vector<std::string>{"echo", "\"abc", "d"}));
}

// ---- Limits: 100 words, 511 characters a word ----
TEST_F(TokenizerTest, KeepsAtMostOneHundredWords) {
    std::string line;
    for (int i = 0; i < 150; ++i) line += "w" + std::to_string(i) + " ";
    for (bool expand : {true, false}) {
        split_t got = split(line, expand);
        ASSERT_TRUE(got.vec);
        EXPECT_EQ(got.vec->argc, 100);
        ASSERT_EQ(got.vec->words.size(), 100u);
        EXPECT_EQ(got.vec->words.back(), "w99");
        EXPECT_EQ(got.printed, "");
    }
}

TEST_F(TokenizerTest, RestAfterSemicolonIsDroppedPastTheHundredthWord) {
    std::string line;
    for (int i = 0; i < 99; ++i) line += "w ";
    split_t got = split(line + "; echo late", true);
    ASSERT_TRUE(got.vec);
    EXPECT_EQ(got.vec->words.size(), 100u);
    EXPECT_EQ(got.vec->words.back(), ";");
}

TEST_F(TokenizerTest, WordsLongerThan511CharactersFail) {
    struct long_row_t {
        const char* what;
        std::string line;
        bool ok;
    };
    const std::string w511(511, 'a');
    const std::vector<long_row_t> rows = {
        {"511 characters", "echo " + w511, true},
        {"512 characters", "echo " + w511 + "b", false},
        {"600 characters", "echo " + std::string(600, 'x') + " y", false},
        {"600 quoted characters", "echo \"" + std::string(600, 'x') + "\"", false},
        {"511 with its quotes removed", "\"" + w511 + "\"", true},
        {"512 inside quotes", "'" + w511 + "b'", false},
        {"a 600-character rest after ; is not a word of its own",
         "echo ; " + std::string(600, 'x'), true},
    };
    for (const long_row_t& row : rows) {
        SCOPED_TRACE(row.what);
        split_t got = split(row.line, true);
        EXPECT_EQ(got.vec.has_value(), row.ok);
        EXPECT_EQ(got.printed, row.ok ? "" : "argument list too long.\n");
    }
    split_t plain = split("\"" + w511 + "\"", false);
    EXPECT_FALSE(plain.vec);
    EXPECT_EQ(plain.printed, "argument list too long.\n");
}

// ---- Trace lines ----
TEST_F(TokenizerTest, TracesAboveDebugLevelThree) {
    core_state.debug = 3;
    EXPECT_EQ(split("echo a", true).printed, "");
    core_state.debug = 4;
    EXPECT_EQ(split("echo  a", true).printed, "Working on: echo  a\nexpanded to: echo  a\nMade argv: echo a\n");
    EXPECT_EQ(split("echo 'a", true).printed, "Working on: echo 'a\nexpanded to: echo 'a\nUnmatched '.\n");
}

}  // namespace
}  // namespace pelm
