/*
 * Exercises the pass that rewrites a typed line before the tokenizer gets it, and the event store
 * behind it. Lines go through hist_expand, which tidies blanks and separators, replaces "!"
 * references and returns the new line, or nothing on failure. A hist_env_t carries the events and
 * the switches for "!"; print_only comes back through the same object, so it outlives a call. One
 * test calls hist_ref directly, on the text after the "!". Only the add_history test touches
 * global state, which it resets before and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/cmd.h"
#include "cmd/history.h"
#include "settings/settings.h"

namespace pelm {
namespace {

// The line preparation of the history pass.
TEST(HistExpand, PreparesLinesForTheTokenizer) {
    struct row_t {
        const char* line;
        const char* out;
    };
    // "3p" starts with a digit and "\p3" with a backslash, so neither is split. In "echo x; t2,5"
    // the ";" starts a new command, which makes "t" a command name again.
    const std::vector<row_t> rows = {
        {"", ""},
        {"   echo   a\tb  ", "echo a b"},
        // separators become words of their own
        {"echo a;echo b", "echo a ; echo b"},
        {"pick -f bob|save +bob", "pick -f bob | save +bob"},
        // quoted or escaped separators stay inside their word
        {"echo 'a;b' \"c|d\" e\\;f", "echo 'a;b' \"c|d\" e\\;f"},
        {"echo 'a  b'", "echo 'a  b'"},
        // a message list straight after a command name is split off, at each command
        {"p3", "p 3"},
        {"d1-4", "d 1-4"},
        {"echo x; t2,5", "echo x ; t 2,5"},
        {"3p", "3p"},
        {"echo p3", "echo p3"},
        {"\\p3", "\\p3"},
        // an escaped "!" loses its backslash; other escapes stay
        {"echo \\!x \\$y", "echo !x \\$y"},
        {"echo \"a\\!b\"", "echo \"a!b\""},
        // an unclosed double quote keeps only the quote for the tokenizer to report
        {"echo \"abc", "echo \""},
        {"\\", "\\"},
    };
    for (const row_t& row : rows) {
        // Starts out true, so the check below fails unless the pass itself clears the flag.
        bool expanded = true;
        hist_env_t env;
        auto out = hist_expand(row.line, nullptr, &expanded, env);
        ASSERT_TRUE(out.has_value()) << row.line;
        EXPECT_EQ(*out, row.out) << row.line;
        EXPECT_FALSE(expanded);
    }
}

TEST(HistExpand, RefusesLinesPastTheBuffer) {
    hist_env_t env;
    testing::internal::CaptureStdout();
    // Both pointers may be null: a line without references needs no previous words, and the
    // expanded flag is optional. The limit lets 511 characters through.
    auto out = hist_expand(std::string(600, 'a'), nullptr, nullptr, env);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "argument list too long.\n");
    EXPECT_FALSE(out.has_value());
    EXPECT_TRUE(hist_expand(std::string(511, 'a'), nullptr, nullptr, env).has_value());
}


// Events 3 to 12 of a list of ten; the newest is also the caller's previous words.
class HistRefs : public testing::Test {
protected:
    // hist_count is the number of the newest event, so "!-1" means 12 and "!-2" means 11. Events 3
    // to 9 all start with "p", which makes a search for "p" choose between seven candidates; the
    // newest, 9, has to win.
    void SetUp() override {
        for (int n = 3; n <= 9; ++n) list_.events.push_back({n, {"p", std::to_string(n)}});
        list_.events.push_back({10, {"vi", "notes"}});
        list_.events.push_back({11, {"echo", "alpha", "beta", "gamma", "delta"}});
        list_.events.push_back({12, {"save", "3", "+bob"}});
        list_.hist_count = 12;
        env_.history = &list_;
        env_.hist_size = 10;
    }

    // The pass over line, with what it printed.
    std::optional<std::string> expand(const std::string& line, std::string& printed,
                                      bool* expanded = nullptr) {
        // The capture spans just this one call, and printed is overwritten each time, so a row
        // never sees the output of an earlier one.
        testing::internal::CaptureStdout();
        auto out = hist_expand(line, &prev_, expanded, env_);
        printed = testing::internal::GetCapturedStdout();
        return out;
    }

    history_list_t list_;
    std::vector<std::string> prev_{"save", "3", "+bob"};
    hist_env_t env_;
};

TEST_F(HistRefs, EventsAndWordSelectors) {
    struct row_t {
        const char* line;
        const char* out;
    };
    // Words count from 0, so event 11 has "echo" as 0 and "delta" as 4. "2-" stops one short of
    // the last word, "2-$" and "2-*" include it, and "-2" starts at 0. Search text is a pattern:
    // "a*v" finds "vi" because "a*" may match nothing.
    const std::vector<row_t> rows = {
        {"!!", "save 3 +bob"},
        {"!12", "save 3 +bob"},
        {"!11", "echo alpha beta gamma delta"},
        {"!-1", "save 3 +bob"},
        {"!-2", "echo alpha beta gamma delta"},
        {"!3", "p 3"},
        // searches: the newest event whose first word begins with, or whose line holds, the text
        {"!ec", "echo alpha beta gamma delta"},
        {"!p", "p 9"},
        {"!?beta?", "echo alpha beta gamma delta"},
        {"!?bob", "save 3 +bob"},
        {"!?o.*s?", "vi notes"},
        {"!?(zz|bet)a?", "echo alpha beta gamma delta"},
        {"!s[a-z]v", "save 3 +bob"},
        {"!a*v", "vi notes"},
        // word selectors
        {"!:1", "3"},
        {"!$", "+bob"},
        {"!*", "3 +bob"},
        {"!:*", "3 +bob"},
        {"!!:0", "save"},
        {"!11:2-3", "beta gamma"},
        {"!11:2-", "beta gamma"},
        {"!11:2-$", "beta gamma delta"},
        {"!11:2-*", "beta gamma delta"},
        {"!11:-2", "echo alpha beta"},
        {"!e:$", "delta"},
        {"!ec:3", "gamma"},
        // braces end a reference inside a word; references mix with other words
        {"!{v}x", "vi notesx"},
        {"echo !!:1 and !$", "echo 3 and +bob"},
        {"p !!:1;!v", "p 3 ; vi notes"},
        {"!v;p", "vi notes ; p"},
        {"echo '!$'", "echo '+bob'"},
    };
    for (const row_t& row : rows) {
        std::string printed;
        bool expanded = false;
        auto out = expand(row.line, printed, &expanded);
        ASSERT_TRUE(out.has_value()) << row.line << ": " << printed;
        EXPECT_EQ(*out, row.out) << row.line;
        EXPECT_TRUE(expanded) << row.line;
        EXPECT_EQ(printed, "") << row.line;
        EXPECT_FALSE(env_.print_only) << row.line;
    }
}

TEST_F(HistRefs, LiteralBangs) {
    // Double quotes, a backslash, a following blank or the end of the word leave "!" as text.
    // Single quotes do not: "echo '!$'" is expanded in the test above.
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"echo \"a!!b\"", "echo \"a!!b\""},
        {"echo \\!!", "echo !!"},
        {"echo ! x a!", "echo ! x a!"},
        {"echo !\\x", "echo !\\x"},
    };
    for (const auto& [line, want] : rows) {
        std::string printed;
        bool expanded = true;
        auto out = expand(line, printed, &expanded);
        ASSERT_TRUE(out.has_value()) << line;
        EXPECT_EQ(*out, want) << line;
        EXPECT_FALSE(expanded) << line;
    }
    env_.bang_special = false;  // IGN_BANG or ignore_bang
    std::string printed;
    // Event 3 exists and "!!" has previous words, so with the switch off even references that
    // would succeed stay as typed.
    EXPECT_EQ(expand("echo !! !3", printed).value_or("none"), "echo !! !3");
}

TEST_F(HistRefs, FailuresFailTheLineWithTheirMessage) {
    struct row_t {
        const char* line;
        const char* message;
        const char* nonobang_out;  // with nonobang: no message, the line goes on
    };
    // The list holds 3 to 12: 2 has dropped out, 13 lies past hist_count, and 0 and -20 come
    // before the first command. "!v[" fails without printing anything.
    const std::vector<row_t> rows = {
        {"echo !2", "Event 2 expired.\n", "echo !2"},
        {"echo !13", "Event 13 hasn't happened yet.\n", "echo !13"},
        {"echo !0", "You haven't done that many commands, yet.\n", "echo !0"},
        {"echo !-20", "You haven't done that many commands, yet.\n", "echo !-20"},
        {"echo !zz", "zz: event not found\n", "echo !zz"},
        {"echo !?zz?", "zz: event not found\n", "echo !?zz?"},
        {"echo !{v", "Unmatched '}'", "echo !{v"},
        {"echo !v[", "", "echo !v["},
        // a bad selector with nonobang substitutes nothing
        {"echo !11:9 x", "Bad argument selector.\n", "echo  x"},
        {"echo !11:3-2 x", "Bad argument selector.\n", "echo  x"},
        {"echo !!:4 x", "Bad argument selector.\n", "echo  x"},
    };
    for (const row_t& row : rows) {
        std::string printed;
        // The second half of each pass leaves nonobang on, so it must be switched off again before
        // the failing call.
        env_.nonobang = false;
        EXPECT_FALSE(expand(row.line, printed).has_value()) << row.line;
        EXPECT_EQ(printed, row.message) << row.line;
        env_.nonobang = true;
        auto out = expand(row.line, printed);
        ASSERT_TRUE(out.has_value()) << row.line;
        // In "echo !11:9 x" the event has no word 9. The reference vanishes but the blanks on both
        // sides stay, hence two blanks in "echo  x".
        EXPECT_EQ(*out, row.nonobang_out) << row.line;
        EXPECT_EQ(printed, "") << row.line;
    }
}

TEST(HistRef, NothingDoneYetAndOneWordEvents) {
    history_list_t empty;
    hist_env_t env;
    env.history = &empty;
    std::string out;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(hist_ref("!", out, nullptr, env).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "You haven't done anything yet!\n");

    // !$ of a one-word command is that word; !* is nothing, and not an error
    const std::vector<std::string> prev{"headers"};
    // The result is the number of characters used after the "!", here 1 for "$". The history is
    // still empty: the word comes from prev. The next call also shows that out is replaced, since
    // "headers" does not survive it.
    EXPECT_EQ(hist_ref("$ x", out, &prev, env), std::optional<std::size_t>(1));
    EXPECT_EQ(out, "headers");
    EXPECT_EQ(hist_ref("*", out, &prev, env), std::optional<std::size_t>(1));
    EXPECT_EQ(out, "");
}

TEST_F(HistRefs, PrintOnlySelector) {
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"!v:p", "vi notes"}, {"!!:p", "save 3 +bob"}, {"!ec:p", "echo alpha beta gamma delta"}};
    for (const auto& [line, want] : rows) {
        // Cleared for each row, because env_ is shared and a flag left by the previous row would
        // make the check pass by itself.
        env_.print_only = false;
        std::string printed;
        EXPECT_EQ(expand(line, printed).value_or("none"), want) << line;
        EXPECT_TRUE(env_.print_only) << line;
    }
}

TEST_F(HistRefs, SubstitutionPastTheBufferFails) {
    // Only the caller's words change; event 12 is still "save 3 +bob". So "!!" takes its text from
    // prev_, and two copies with a blank make 601 characters, past the limit of 511.
    prev_ = {std::string(300, 'x')};
    std::string printed;
    EXPECT_TRUE(expand("!!", printed).has_value());
    EXPECT_FALSE(expand("!! !!", printed).has_value());
    EXPECT_EQ(printed, "argument list too long.\n");
}

TEST(AddHistory, KeepsTheNewestHistorySizeEvents) {
    cmd_state = {};
    settings_state = {};
    settings_state.history_size = 10;
    for (int n = 1; n <= 12; ++n) add_history({"echo", std::to_string(n)});
    // A reference, so the later additions show up in it as well.
    const history_list_t& h = cmd_state.history;
    EXPECT_EQ(h.hist_count, 12);
    ASSERT_EQ(h.events.size(), 10u);
    // Numbers are not reused when old events drop out: with 12 added and 10 kept, the oldest is 12
    // - 10 + 1 = 3.
    EXPECT_EQ(h.events.front().number, 3);
    EXPECT_EQ(h.events.back().words, (std::vector<std::string>{"echo", "12"}));

    // a smaller size takes effect at the next addition; 0 or less keeps one event
    settings_state.history_size = 2;
    add_history({"p"});
    EXPECT_EQ(h.events.size(), 2u);
    // This addition is event 13, so a size of 2 keeps 12 and 13. The one after it is 14, the only
    // event left at size 0.
    EXPECT_EQ(h.events.front().number, 12);
    settings_state.history_size = 0;
    add_history({"q"});
    ASSERT_EQ(h.events.size(), 1u);
    EXPECT_EQ(h.events.front().number, 14);
    cmd_state = {};
    settings_state = {};
}

}  // namespace
}  // namespace pelm
