#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/msg_lists.h"
#include "text/msg_list.h"

namespace pelm {
namespace {

using test::make_list;
using test::members;

// Ten messages, message 5 current; a backquoted command selects what `picked` maps it to.
class MsgListTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.msg_cnt = 10;
        env.current_msg = 4;
        env.run_command = [this](const std::string& command, msg_list_t* out) {
            ran.push_back(command);
            was_cleared = out->none();
            for (int n : picked[command]) out->set(n - 1);
        };
    }

    std::optional<std::size_t> parse(std::string_view text) {
        ::testing::internal::CaptureStdout();
        auto stop = parse_list(text, &list, env);
        printed = ::testing::internal::GetCapturedStdout();
        return stop;
    }

    int get(const std::vector<std::string>& words) {
        ::testing::internal::CaptureStdout();
        int r = get_msg_list(words, &list, env);
        printed = ::testing::internal::GetCapturedStdout();
        return r;
    }

    list_env_t env;
    std::map<std::string, std::vector<int>> picked;
    std::vector<std::string> ran;
    bool was_cleared = false;
    msg_list_t list;
    std::string printed;
};

// --- parse_list: the notation ---

TEST_F(MsgListTest, ParseListNotation) {
    struct row_t {
        const char* text;
        const char* members;
        std::size_t stop;
    };
    const row_t rows[] = {
        {"", "", 0},
        {"3", "3", 1},
        {"1-3,5", "1 2 3 5", 5},
        {"* {4-6}", "1 2 3 7 8 9 10", 7},
        {"$", "10", 1},
        {"^-.", "1 2 3 4 5", 3},
        {".-$", "5 6 7 8 9 10", 3},
        {"1 - 3", "1 2 3", 5},
        {"1-3-5", "1 2 3 4 5", 5},
        {"3-3", "3", 3},
        {"2,,4  ", "2 4", 6},
        {"{*}", "", 3},
        {"1-3 {*} 4", "4", 9},
        {"* {2} {4}", "1 3 5 6 7 8 9 10", 9},
        // What cannot go on with a list ends it; the text before stands.
        {"1 foo", "1", 2},
        {"3-^", "3", 1},
        {"-3", "", 0},
        {"1,-3", "1", 2},
        {"*-3", "1 2 3 4 5 6 7 8 9 10", 1},
        {"0003", "3", 4},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.text);
        list.reset();
        auto stop = parse(row.text);
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(*stop, row.stop);
        EXPECT_EQ(members(list), row.members);
        EXPECT_EQ(printed, "");
    }
}

TEST_F(MsgListTest, ParseListStopsAtNulByte) {
    auto stop = parse(std::string_view("7\0" "8", 3));
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(*stop, 1u);
    EXPECT_EQ(members(list), "7");
}

// Every failure prints its message once and leaves the whole list empty, piped members
// included.
TEST_F(MsgListTest, ParseListFailures) {
    struct row_t {
        const char* text;
        const char* printed;
    };
    const row_t rows[] = {
        {"3-", "syntax error: unfinished range\n"},
        {"3 -", "syntax error: unfinished range\n"},
        {"2-,3", "syntax error: unfinished range\n"},
        {"2-*", "syntax error: unfinished range\n"},
        {"5-3", "syntax error: range sequence order reversed.\n"},
        {"0", "Invalid message number: 0\n"},
        {"11", "Invalid message number: 11\n"},
        {"1-11", "Invalid message number: 11\n"},
        {"99999999999999999999", "Invalid message number: 99999999999999999999\n"},
        {"{3", "syntax error: unmatched }\n"},
        {"{1{2}}", "syntax error: unmatched }\n"},
        {"{3-", "syntax error: unmatched }\n"},
        {"`pick", "unmatched backquote (`)\n"},
        {"1 ` \t`", "Invalid null command\n"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.text);
        list = make_list({2, 7});
        EXPECT_FALSE(parse(row.text).has_value());
        EXPECT_EQ(printed, row.printed);
        EXPECT_TRUE(list.none());
    }
}

TEST_F(MsgListTest, ClosingBraceWithoutOpenEndsTheListButKeepsIt) {
    auto stop = parse("3 } 5");
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(*stop, 2u);
    EXPECT_EQ(members(list), "3");
    EXPECT_EQ(printed, "syntax error: missing {\n");
}

// --- backquotes ---

TEST_F(MsgListTest, BackquotedCommandsAddOrRemoveTheirOutput) {
    picked["pick -f bob"] = {2, 4};
    picked["pick -s hi"] = {4, 9};
    auto stop = parse("`pick -f bob` 7");
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(*stop, 15u);
    EXPECT_EQ(members(list), "2 4 7");
    EXPECT_TRUE(was_cleared);

    list.reset();
    ASSERT_TRUE(parse("* {` \tpick -s hi`}").has_value());
    EXPECT_EQ(members(list), "1 2 3 5 6 7 8 10");
    EXPECT_EQ(ran.back(), "pick -s hi");
}

TEST_F(MsgListTest, BackquotedOutputPastTheTableIsIgnored) {
    picked["grow"] = {3, 11, 500};
    ASSERT_TRUE(parse("`grow`").has_value());
    EXPECT_EQ(members(list), "3");
}

// --- msg_number ---

TEST_F(MsgListTest, MsgNumber) {
    struct row_t {
        const char* word;
        int msg_cnt;
        int result;
    };
    const row_t rows[] = {
        {"3", 10, 3},     {"10", 10, 10},  {"3abc", 10, 3}, {"^", 10, 1},
        {"$", 10, 10},    {".", 10, 5},    {"$x", 10, 10},  {"0", 10, 0},
        {"11", 10, 0},    {"12abc", 10, 0}, {"-3", 10, 0},  {"", 10, 0},
        {"$", 0, 0},      {"1", 0, 0},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.word);
        ::testing::internal::CaptureStdout();
        int n = msg_number(row.word, row.msg_cnt, 4);
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(n, row.result);
        EXPECT_EQ(out, n ? "" : std::string("Invalid message number: ") + row.word + "\n");
    }
}

// --- get_msg_list: which words are the list ---

TEST_F(MsgListTest, GetMsgListWords) {
    picked["pick -f bob"] = {2, 4};
    const std::string long_word(1000, 'x');
    struct row_t {
        std::vector<std::string> words;
        int result;
        const char* members;
    };
    const row_t rows[] = {
        {{}, 0, "5"},
        {{"1-3,5"}, 1, "1 2 3 5"},
        {{"1-3", "foo"}, 1, "1 2 3"},
        {{"3", "4", "+bob"}, 2, "3 4"},
        {{"1-3foo"}, 0, "5"},
        {{"foo", "3"}, 0, "5"},
        {{"2", long_word}, 1, "2"},
        // The tokenizer may split a backquoted command into several words.
        {{"`pick", "-f", "bob`", "+bob"}, 3, "2 4"},
        {{"`pick -f bob`x"}, 0, "5"},
        {{"3 } 5"}, 1, "3"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.words.empty() ? "(none)" : row.words[0]);
        list.reset();
        EXPECT_EQ(get(row.words), row.result);
        EXPECT_EQ(members(list), row.members);
    }
}

TEST_F(MsgListTest, GetMsgListFailures) {
    list.reset();
    EXPECT_EQ(get({"3-", "foo"}), -1);
    EXPECT_EQ(printed, "syntax error: unfinished range\n");

    env.msg_cnt = 0;
    env.current_msg = -1;
    EXPECT_EQ(get({"1"}), -1);
    EXPECT_EQ(printed, "No messages.\n");
    EXPECT_EQ(get({}), -1);
    EXPECT_TRUE(list.none());
}

// The list part is held to one 511-character line; what follows it is not.
TEST_F(MsgListTest, GetMsgListLineLimit) {
    std::string fits = "1";
    while (fits.size() < 511) fits += ",2";
    ASSERT_EQ(fits.size(), 511u);
    EXPECT_EQ(get({fits}), 1);
    EXPECT_EQ(members(list), "1 2");

    list.reset();
    EXPECT_EQ(get({fits + "3"}), -1);
    EXPECT_EQ(printed, "message list too long.\n");

    std::string long_word;
    while (long_word.size() < 1000) long_word += "1,";
    EXPECT_EQ(get({long_word}), -1);
    EXPECT_EQ(printed, "message list too long.\n");
}

TEST_F(MsgListTest, GetMsgListWithPipedInput) {
    env.is_pipe = true;
    struct row_t {
        std::vector<std::string> words;
        int result;
        const char* members;
    };
    const row_t rows[] = {
        {{}, 0, "2 7"},
        {{"9"}, 1, "2 7 9"},
        {{"{7}"}, 1, "2"},
        {{"save", "+x"}, 0, "2 7"},
        {{"0"}, -1, ""},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.words.empty() ? "(none)" : row.words[0]);
        list = make_list({2, 7});
        EXPECT_EQ(get(row.words), row.result);
        EXPECT_EQ(members(list), row.members);
    }
}

// --- list_to_str ---

TEST(ListToStr, RunsAndTrailingBlank) {
    struct row_t {
        std::vector<int> members;
        int msg_cnt;
        const char* text;
    };
    const row_t rows[] = {
        {{}, 6, ""},
        {{}, 0, ""},
        {{1}, 1, "1"},
        {{1, 2, 3}, 3, "1-3"},
        {{1, 2, 3, 5}, 6, "1-3 5 "},
        {{5, 6}, 6, "5 6"},
        {{1, 3}, 6, "1 3 "},
        {{2, 3, 4, 6}, 6, "2-4 6"},
        {{1, 8}, 6, "1 "},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(list_to_str(make_list(row.members), row.msg_cnt), row.text);
    }
}

TEST(ListToStr, FullTable) {
    msg_list_t all;
    all.set();
    EXPECT_EQ(list_to_str(all, MAXMSGS), "1-500");

    msg_list_t pairs;
    for (int i = 0; i < MAXMSGS; ++i)
        if (i % 3 != 2) pairs.set(i);
    std::string text = list_to_str(pairs, MAXMSGS);
    EXPECT_EQ(text.size(), 1263u);
    EXPECT_EQ(text.substr(0, 8), "1 2 4 5 ");
    EXPECT_EQ(text.substr(text.size() - 16), " 496 497 499 500");
}

// --- a table past the default size ---

// Lists made while the table is raised to `width` bits; the default comes back after.
class WideListTest : public MsgListTest {
protected:
    void SetUp() override {
        MsgListTest::SetUp();
        saved_width = msg_list_width;
        msg_list_width = 20000;
        env.msg_cnt = 20000;
        env.current_msg = 0;
        list = msg_list_t();
    }
    void TearDown() override { msg_list_width = saved_width; }
    int saved_width = 0;
};

TEST_F(WideListTest, NotationReachesEveryMessage) {
    struct row_t {
        const char* text;
        std::size_t count;
        const char* as_text;
    };
    const row_t rows[] = {
        {"1-20000", 20000, "1-20000"},
        {"* {2-19999}", 2, "1 20000"},
        {"501 19999-$", 3, "501 19999 20000"},
        {"20001", 0, ""},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.text);
        list.reset();
        parse(row.text);
        EXPECT_EQ(list.count(), row.count);
        EXPECT_EQ(list_to_str(list, env.msg_cnt), row.as_text);
    }
    EXPECT_EQ(msg_number("19999", 20000, 0), 19999);
    EXPECT_EQ(msg_number("123456789012345678901234567890", 20000, 0), 0);
}

TEST_F(WideListTest, BackquotedListsPastTheDefaultAndCutAtTheTable) {
    picked["pick"] = {600, 19000};
    ASSERT_TRUE(parse("`pick`"));
    EXPECT_EQ(list_to_str(list, env.msg_cnt), "600 19000 ");
    // Bits a command leaves past the table's end are no messages.
    env.run_command = [](const std::string&, msg_list_t* out) { out->set(); };
    env.msg_cnt = 700;
    list.reset();
    ASSERT_TRUE(parse("1-700 {`all`}"));
    EXPECT_TRUE(list.none());
}

TEST(MsgListBits, GrowsOnSetAndComplementsWhatItHolds) {
    msg_list_t small(10);
    small.set(3);
    small.set(25000);  // past its end: the list grows rather than lose the message
    EXPECT_EQ(small.size(), 25001u);
    EXPECT_TRUE(small.test(25000));
    EXPECT_FALSE(small.test(99999));
    EXPECT_EQ(small.count(), 2u);

    msg_list_t ten(10);
    ten.set(3);
    EXPECT_EQ((~ten).count(), 9u);
    msg_list_t wide(70);
    wide.set(3);
    EXPECT_TRUE(ten == wide);  // equal bits, whatever the sizes
    wide.set(69);
    EXPECT_FALSE(ten == wide);
    ten |= wide;
    EXPECT_EQ(ten.size(), 70u);
    EXPECT_TRUE(ten == wide);
    ten &= msg_list_t(5);
    EXPECT_TRUE(ten.none());
}

}  // namespace
}  // namespace pelm
