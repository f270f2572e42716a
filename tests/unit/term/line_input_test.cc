// edit_line on pending input (no keyboard involved): erase, tab, control characters, the
// line limit, backslash escapes and continuation, wrapping while composing, key maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "settings/settings.h"
#include "term/term.h"

namespace pelm {
namespace {

struct row_t {
    std::string keys;
    // Most characters the line may hold; what is typed beyond it is dropped.
    std::size_t max;
    std::string want;
};

class EditLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        core_state = {};
        settings_state = {};
        term_state = {};
        ::testing::internal::CaptureStdout();
    }
    // Ends the capture begun in SetUp, so a test that reads the captured output itself has to
    // start a new one.
    void TearDown() override {
        (void)::testing::internal::GetCapturedStdout();
        // Drops keys a failed test left unread, which the next test would otherwise take as its
        // own.
        reset_input();
    }
    // Everything typed comes from the pending input, every line ending in a newline.
    static void type(const std::string& keys) { ASSERT_EQ(push_input(keys), 0); }
    static std::string line(std::size_t max = 256) {
        std::string got;
        int n = edit_line(got, max);
        EXPECT_EQ(n, static_cast<int>(got.size()));
        return got;
    }
    // Each row typed in turn, its line compared.
    static void check_rows(const std::vector<row_t>& rows) {
        for (const row_t& row : rows) {
            // A row must supply exactly one finished line, or the remainder would be read by the
            // row after it.
            type(row.keys);
            EXPECT_EQ(line(row.max), row.want) << row.keys;
        }
    }
};

// ---- Editing keys ----
TEST_F(EditLineTest, EditingKeys) {
    // A tab becomes blanks up to the next multiple of eight: after abc that is five. With a limit
    // of 7, abcdef has room for one of its two. Erasing an empty line does nothing, and in
    // "abcd\bX" with limit 3 the d is dropped, so the erase takes the c.
    const std::vector<row_t> rows = {
        {"a\bb\n", 256, "b"},
        {"\b\x7fx\n", 256, "x"},
        {"abc\tx\n", 256, "abc     x"},
        {"abcdef\t\n", 7, "abcdef "},
        {"\x01\n", 256, "\x01"},
        {"ab\x01\x7f\n", 256, "ab"},
        {"abcd\n", 3, "abc"},
        {"abcd\bX\n", 3, "abX"},
        {"\x1bH\n", 256, "\x1bH"},
        {std::string("a\0b\n", 4), 256, std::string("a\0b", 3)},
        {"ab\r", 256, "ab"},
    };
    check_rows(rows);
}

TEST_F(EditLineTest, CarriageReturnLineFeedEndsOneLine) {
    // The pair \r\n ends one line, while \n\r\n ends two: cd, then an empty one.
    type("ab\r\ncd\n\r\n\nx\r");
    for (const char* want : {"ab", "cd", "", "", "x"}) EXPECT_EQ(line(), want);
}

TEST_F(EditLineTest, ControlCharacterErasesBothColumns) {
    type("\x01\b\n");
    EXPECT_EQ(line(), "");
    // The control character is echoed as ^A, two columns wide, so one erase key has to print the
    // back, blank, back sequence twice.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "^A\b \b\b \b\n");
    ::testing::internal::CaptureStdout();
}

// ---- Backslashes ----
TEST_F(EditLineTest, BackslashEscapesAndContinuation) {
    // Before an ordinary character the backslash is kept, before a control character it is dropped
    // and the character stored, and before a newline it joins the next line. The limit counts the
    // joined text: abc and xyz with 5 give abcxy.
    const std::vector<row_t> rows = {
        {"a\\;b\n", 256, "a\\;b"},
        {"\\\x01\n", 256, "\x01"},
        {"\\\\x\n", 256, "\\\\x"},
        {"echo a\\\nb c\n", 256, "echo ab c"},
        {"one\\\ntwo\\\n3\n", 256, "onetwo3"},
        {"abc\\\nxyz\n", 5, "abcxy"},
    };
    check_rows(rows);
}

TEST_F(EditLineTest, ContinuationStartsAFreshLine) {
    // Erasing at the start of the continued part leaves the first part alone.
    type("ab\\\n\b\bc\n");
    EXPECT_EQ(line(), "abc");
}

TEST_F(EditLineTest, ContinuesWhatTheCallerPutThere) {
    std::string got = "abc";
    type("\b\bX\n");
    // The last argument says that 3 characters are already in the line, so the two erases reach
    // into them and leave a before the X.
    EXPECT_EQ(edit_line(got, 256, 3), 2);
    EXPECT_EQ(got, "aX");
}

// ---- Wrapping ----
TEST_F(EditLineTest, ComposingWrapsTheLastWordToTheNextLine) {
    core_state.glob_flags |= IS_GETTING;
    settings_state.wrap_column = 20;
    // The text passes column 20 inside the run of d, so the line ends before that word. The blank
    // between is dropped, and the word's typed part joins the keys still pending for the next
    // call.
    type("aaaa bbbb cccc dddddddddd\n");
    EXPECT_EQ(line(), "aaaa bbbb cccc");
    EXPECT_EQ(line(), "dddddddddd");
    EXPECT_EQ(settings_state.wrap_column, 20);
}

TEST_F(EditLineTest, NoWrapOutsideComposingOrWithoutABlank) {
    // Outside composing the column is ignored. The second half does compose, but nine letters
    // without a blank offer no place to break.
    settings_state.wrap_column = 5;
    type("aaaa bbbb\n");
    EXPECT_EQ(line(), "aaaa bbbb");
    core_state.glob_flags |= IS_GETTING;
    type("aaaaaaaaa\n");
    EXPECT_EQ(line(), "aaaaaaaaa");
}

// ---- Literal input ----
TEST_F(EditLineTest, LiteralInputIsStoredAsItComes) {
    core_state.glob_flags |= QUOTE_MACRO;
    type("a\b\tb\n");
    EXPECT_EQ(line(), "a\b\tb");
}

// ---- Key maps ----
TEST_F(EditLineTest, KeyMapsExpandAsTyped) {
    ::testing::internal::GetCapturedStdout();
    add_map("qq", "echo m", &term_state.line_maps);
    ::testing::internal::CaptureStdout();
    // A q is held back as the possible start of qq and handed over unchanged when x or the newline
    // follows. In \qq the backslash shields the first q and disappears, and the second q alone
    // completes no map.
    const std::vector<row_t> rows = {
        {"qq\n", 256, "echo m"},
        {"qx\n", 256, "qx"},
        {"aqqb\n", 256, "aecho mb"},
        {"\\qq\n", 256, "qq"},
        {"q\n", 256, "q"},
    };
    check_rows(rows);
}

TEST_F(EditLineTest, TheNewestMapOfAPrefixFiresFirst) {
    ::testing::internal::GetCapturedStdout();
    add_map("qq", "long", &term_state.line_maps);
    // Added last, so it stands in front of "qq" and fires on the first q before the longer key can
    // complete; two keys give two expansions.
    add_map("q", "short", &term_state.line_maps);
    ::testing::internal::CaptureStdout();
    type("qq\n");
    EXPECT_EQ(line(), "shortshort");
}

TEST_F(EditLineTest, CompositionMapsApplyWhileComposing) {
    ::testing::internal::GetCapturedStdout();
    add_map("zz", "line", &term_state.line_maps);
    add_map("zz", "letter", &term_state.compose_maps);
    ::testing::internal::CaptureStdout();
    type("zz\n");
    EXPECT_EQ(line(), "line");
    // The same key now expands from compose_maps instead of line_maps.
    core_state.glob_flags |= IS_GETTING;
    type("zz\n");
    EXPECT_EQ(line(), "letter");
}

}  // namespace
}  // namespace pelm
