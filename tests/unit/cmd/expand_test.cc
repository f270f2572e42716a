// expand_line: "$" references with their modifiers, test references, special variables,
// quoting, "~" words, the stop at the first unquoted ";" and the line limit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cmd/cmd.h"
#include "cmd/expand.h"
#include "core/core.h"
#include "folder/folder.h"
#include "platform/environ.h"
#include "platform/process.h"
#include "settings/settings.h"

namespace pelm {
namespace {

struct expanded_t {
    std::optional<std::string> line;
    std::string printed;
};

expanded_t expand(const std::string& line) {
    testing::internal::CaptureStdout();
    std::optional<std::string> got = expand_line(line);
    return {std::move(got), testing::internal::GetCapturedStdout()};
}

struct row_t {
    const char* line;
    std::optional<std::string> expanded;  // none: the expansion fails
    std::string printed = "";
};

void check(const std::vector<row_t>& rows) {
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.line);
        expanded_t got = expand(row.line);
        EXPECT_EQ(got.line, row.expanded);
        EXPECT_EQ(got.printed, row.printed);
    }
}

const std::string ILLEGAL = "Illegal variable name.\n";

class ExpandTest : public testing::Test {
protected:
    void SetUp() override {
        core_state = {};
        cmd_state = {};
        settings_state = {};
        folder_state.msg.resize(1);
        folder_state.current_msg = -1;
        set_var("x", "/usr/spool/mail");
        set_var("p", "c:\\users\\ann\\mbox");
        set_var("w", "a 'b c' d");
        set_var("mixed", "MiXed 1");
        set_var("foo", "F");
        set_var("e", "");
        set_var("home", "/h");
    }
    void TearDown() override {
        settings_state = {};
        core_state = {};
        cmd_state = {};
    }
};

// ---- Plain references and braces ----
TEST_F(ExpandTest, ReferencesTakeTheVariablesValues) {
    check({
        {"", ""},
        {"echo $x", "echo /usr/spool/mail"},
        {"echo ${x}y", "echo /usr/spool/maily"},
        {"$foo.bar $foo-$foo", "F.bar F-F"},
        {"[$e]", "[]"},
        {"$_no_such_", std::nullopt, "_no_such_: undefined variable\n"},
        {"echo $nosuch after", std::nullopt, "nosuch: undefined variable\n"},
        {"echo ${nosuch}", std::nullopt, "nosuch: undefined variable\n"},
        // A "$" that starts no reference stays.
        {"echo $ a", "echo $ a"},
        {"echo a$", "echo a$"},
        {"echo $\t", "echo $\t"},
    });
}

TEST_F(ExpandTest, MalformedReferencesAreIllegal) {
    check({
        {"echo ${x", std::nullopt, ILLEGAL},
        {"echo ${x.y}", std::nullopt, ILLEGAL},
        {"echo ${}", std::nullopt, ILLEGAL},
        {"echo $1", std::nullopt, ILLEGAL},
        {"echo $.", std::nullopt, ILLEGAL},
        {"echo $?", std::nullopt, ILLEGAL},
        {"echo $?{?x}", std::nullopt, ILLEGAL},
        {"echo ${?x:h}", std::nullopt, ILLEGAL},
        {"echo ${$x}", std::nullopt, ILLEGAL},
        {"echo $(%m", std::nullopt, ILLEGAL},
        {"echo $(a b)", std::nullopt, ILLEGAL},
        {"echo ${(%t)x}", std::nullopt, ILLEGAL},
        {"echo ${%f x}", std::nullopt, ILLEGAL},
    });
}

// ---- Modifiers ----
TEST_F(ExpandTest, ModifiersSelectWordsPathPartsAndCase) {
    check({
        {"$x:h $x:t", "/usr/spool mail"},
        {"${x:h}/new", "/usr/spool/new"},
        {"$p:h $p:t", "c:\\users\\ann mbox"},
        {"$foo:h $foo:t", "F F"},
        // Only the first character counts; a second ":" is text.
        {"$x:head $x:h:t", "/usr/spool /usr/spool:t"},
        // Words are split without expansion: quotes stay with their word.
        {"$w:1|$w:2|$w:3|$w:4", "a|'b c'|d|"},
        {"[$w:0]", "[]"},
        {"[$w:12]", "[]"},
        {"[$e:1]", "[]"},
        {"$mixed:l $mixed:u", "mixed 1 MIXED 1"},
        // An empty modifier is none; unbraced, the colon stays as text.
        {"$foo: done ${foo:}", "F: done F"},
        {"$x:q", std::nullopt, "Unknown colon modifier :q.\n"},
        {"${x:_}", std::nullopt, "Unknown colon modifier :_.\n"},
    });
}

// ---- Test references ----
TEST_F(ExpandTest, TestReferencesTellWhetherAVariableIsSet) {
    check({
        {"$?x $?nosuch $?e", "1 0 1"},
        {"${?x} $?{x} $?{nosuch}", "1 1 0"},
        // The ":" ends a test reference.
        {"$?x:h", "1:h"},
        {"$?status $?version", "1 1"},
        // Formats count as set only when they give text; without messages a header
        // format gives none.
        {"$?%f $?[%f] $?(%t)", "0 0 1"},
    });
}

// ---- The process number and formats ----
TEST_F(ExpandTest, ProcessNumberAndFormats) {
    std::string pid = std::to_string(platform::process_id());
    check({
        {"$$ ${$} $?$ $$x", pid + " " + pid + " " + pid + " " + pid + "x"},
        // Without messages the prompt format still counts them.
        {"$(%t) ${(%t)} $(%t): x", "0 0 0: x"},
        // "%fmt" runs to a blank, so the "]" is part of it.
        {"[$%f ] [$[%f]] [$%f]", "[ ] [] ["},
    });
}

// ---- Special variables ----
TEST_F(ExpandTest, SpecialVariablesReportTheProgramsState) {
    cmd_state.status_value = -1;
    cmd_state.output_text = "1-3";
    check({
        {"$status $output", "-1 1-3"},
        {"$version", version_text()},
        {"$istool $iscurses $is_sending $hdrs_only $is_shell", "0 0 0 0 0"},
        {"$thisfolder", std::nullopt, "thisfolder: undefined variable\n"},
    });
    core_state.glob_flags = PRE_CURSES | IS_SENDING;
    core_state.option_record.hdrs_only = ":n";
    core_state.mailfile = "/mail/inbox";
    check({
        {"$iscurses $is_sending $hdrs_only $is_shell", "1 1 1 1"},
        {"$thisfolder:t", "inbox"},
    });
    // With no folder open the variable store answers for thisfolder.
    core_state.mailfile.clear();
    set_var("thisfolder", "stored");
    check({{"$thisfolder", "stored"}});
    EXPECT_EQ(special_var("nosuch"), std::nullopt);
    EXPECT_EQ(special_var("thisfolder"), std::nullopt);
}

TEST_F(ExpandTest, UnsetNamesComeFromTheEnvironment) {
    platform::env_set("PELM_EXPAND_TEST", "from env");
    check({{"$PELM_EXPAND_TEST", "from env"}});
    platform::env_unset("PELM_EXPAND_TEST");
}

// ---- Quoting and the first ";" ----
TEST_F(ExpandTest, QuotesAndBackslashesDecideWhatExpands) {
    check({
        {"echo '$x' \"$x\"", "echo '$x' \"/usr/spool/mail\""},
        {"echo '$x", "echo '$x"},
        {"echo \\$x \\;$foo", "echo \\$x \\;F"},
        // Inside double quotes a backslash protects nothing.
        {"echo \"\\$foo\"", "echo \"\\F\""},
        {"echo \"'\"$foo\"'\"", "echo \"'\"F\"'\""},
    });
}

TEST_F(ExpandTest, ExpansionStopsAtTheFirstUnquotedSemicolon) {
    check({
        {"echo $foo ; echo $foo", "echo F ; echo $foo"},
        {"echo $foo;echo $nosuch", "echo F;echo $nosuch"},
        {"echo ';' $foo \";\" $foo", "echo ';' F \";\" F"},
        {"echo \\; $foo", "echo \\; F"},
        {"set a=1 ; echo ~/x", "set a=1 ; echo ~/x"},
    });
}

// ---- "~" words ----
TEST_F(ExpandTest, TildeWordsBecomePaths) {
    check({
        {"save ~/box", "save /h/box"},
        {"cd ~", "cd /h"},
        {"~/a\t~", "/h/a\t/h"},
        {"echo \"a ~/b\"", "echo \"a /h/b\""},
        // Only at the start of a word.
        {"echo a~b '~/c' \"~/d\"", "echo a~b '~/c' \"~/d\""},
        {"echo ~bob/x", std::nullopt, "~bob/x: no such user: bob\n"},
    });
    // A double quote inside the word still counts: the ";" after it is quoted.
    check({{"echo \"x ~/a\" ; echo $foo", "echo \"x /h/a\" ; echo $foo"}});
}

// ---- The line limit ----
TEST_F(ExpandTest, AnExpandedLineNeverPassesTheLimit) {
    set_var("long", std::string(300, 'v'));
    std::string fits = "echo " + std::string(506 - 300, 'a') + "$long";
    expanded_t got = expand(fits);
    ASSERT_TRUE(got.line);
    EXPECT_EQ(got.line->size(), MAXLINELEN);
    check({{"echo $long $long", std::nullopt, "Expanded line too long.\n"}});
    // A long line with nothing to expand comes back whole.
    std::string plain(600, 'p');
    EXPECT_EQ(expand(plain).line, plain);
}

// ---- Through the tokenizer ----
TEST_F(ExpandTest, TheTokenizerSplitsTheExpandedLine) {
    set_var("two", "a  b");
    testing::internal::CaptureStdout();
    std::optional<word_vec_t> vec = mk_argv("echo \"$x\" $two ; echo $x", true);
    std::optional<word_vec_t> bad = mk_argv("echo $nosuch", true);
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(vec);
    EXPECT_EQ(vec->words,
              (argv_t{"echo", "/usr/spool/mail", "a", "b", ";", "echo $x"}));
    EXPECT_FALSE(bad);
    EXPECT_EQ(printed, "nosuch: undefined variable\n");
}

// A folder's name (like a message's header text) is outside input: each of its
// characters reaches the words as an ordinary one, whatever the quoting around it.
TEST_F(ExpandTest, OutsideTextNeverQuotesEscapesOrSeparates) {
    struct name_row_t {
        const char* name;
        argv_t words;  // of "echo $thisfolder ; echo y", the rest after the ";" left out
    };
    const std::vector<name_row_t> rows = {
        {"a;b|c", {"echo", "a;b|c"}},
        {"x ; sh evil", {"echo", "x", ";", "sh", "evil"}},
        {"'\"' ; sh x", {"echo", "'\"'", ";", "sh", "x"}},
        {"\"'\" | sh '", {"echo", "\"'\"", "|", "sh", "'"}},
        {"a\\", {"echo", "a\\"}},
        {"`sh`", {"echo", "\\`sh\\`"}},
    };
    for (const name_row_t& row : rows) {
        SCOPED_TRACE(row.name);
        core_state.mailfile = row.name;
        std::optional<word_vec_t> vec = mk_argv("echo $thisfolder ; echo y", true);
        ASSERT_TRUE(vec);
        ASSERT_EQ(vec->argc, static_cast<int>(vec->words.size()));
        argv_t want = row.words;
        want.insert(want.end(), {";", "echo y"});
        EXPECT_EQ(vec->words, want);
        // Only the typed ";" separates.
        for (std::size_t i = 0; i + 2 < vec->is_sep.size(); ++i) EXPECT_FALSE(vec->is_sep[i]);
        EXPECT_TRUE(vec->is_sep[vec->is_sep.size() - 2]);
        // Inside double quotes the name is one word.
        std::optional<word_vec_t> quoted = mk_argv("echo \"[$thisfolder]\"", true);
        ASSERT_TRUE(quoted);
        std::string whole = std::string("[") + row.name + "]";
        if (whole.find('`') != std::string::npos) whole = "[\\`sh\\`]";
        EXPECT_EQ(quoted->words, (argv_t{"echo", whole}));
    }
}

}  // namespace
}  // namespace pelm
