#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "platform/environ.h"
#include "settings/settings.h"

namespace pelm {
namespace {

using pairs_t = std::vector<std::pair<std::string, std::string>>;

// Plain pairs can be compared and printed by gtest. They keep the list's order, so a comparison
// checks the order as well as the values.
pairs_t contents(const name_list& list) {
    pairs_t out;
    for (const option_entry& e : list) out.emplace_back(e.name, e.value);
    return out;
}

class NameListTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_state = {};
        core_state = {};
        core_state.prog_name = "pelm";
    }
    // Runs var_set on set_list and returns its result, capturing what it printed.
    int set(const argv_t& words) {
        ::testing::internal::CaptureStdout();
        int r = var_set(settings_state.set_list, words);
        printed = ::testing::internal::GetCapturedStdout();
        return r;
    }
    std::string printed;
};

// --- word forms of var_set ---

struct parse_row_t {
    argv_t words;
    int result;
    // What the list holds afterwards, including assignments made before a word was refused.
    pairs_t list;
    std::string printed;
};

TEST_F(NameListTest, WordForms) {
    // The first = splits name from value, so a=b=c gives b=c. It may also end a word or stand
    // alone, and then the next word is the value. In a b = c d=e, a is followed by no =, so it is
    // set without a value; b takes c, and d=e is complete in itself.
    const std::vector<parse_row_t> rows = {
        {{"a"}, 1, {{"a", ""}}, ""},
        {{"a=b"}, 1, {{"a", "b"}}, ""},
        {{"a=b=c"}, 1, {{"a", "b=c"}}, ""},
        {{"a=", "b"}, 1, {{"a", "b"}}, ""},
        {{"a", "=", "b"}, 1, {{"a", "b"}}, ""},
        {{"a=", "b", "c"}, 1, {{"a", "b"}, {"c", ""}}, ""},
        {{"a="}, 1, {{"a", ""}}, ""},
        {{"a", "="}, 1, {{"a", ""}}, ""},
        {{"a", "b", "=", "c", "d=e"}, 1, {{"a", ""}, {"b", "c"}, {"d", "e"}}, ""},
        // A word beginning with "=" stops the assignments; earlier ones stay made.
        {{"=b"}, 0, {}, "No variable specified\n"},
        {{"=", "b"}, 0, {}, "No variable specified\n"},
        {{"a", "=b", "c"}, 0, {{"a", ""}}, "No variable specified\n"},
        {{""}, 0, {}, "No variable specified\n"},
        // A value keeps every byte.
        {{"a", "=", std::string("x\0y\r", 4)}, 1, {{"a", std::string("x\0y\r", 4)}}, ""},
    };
    for (const parse_row_t& row : rows) {
        // Without a reset, variables from earlier rows would still be in the list compared below.
        SetUp();
        SCOPED_TRACE(::testing::PrintToString(row.words));
        EXPECT_EQ(set(row.words), row.result);
        EXPECT_EQ(contents(settings_state.set_list), row.list);
        EXPECT_EQ(printed, row.printed);
    }
}

TEST_F(NameListTest, ResettingReplacesTheValue) {
    set({"a=1"});
    set({"a=2"});
    set({"a"});
    // A bare name replaces the old value with an empty one; it does not leave 2 in place.
    EXPECT_EQ(contents(settings_state.set_list), (pairs_t{{"a", ""}}));
}

// --- order of the lists ---

TEST_F(NameListTest, SortedByBytesAndListedWithValues) {
    set({"b", "B", "a=1", "_x", "aa= two words"});
    // Byte order puts capitals before _ and _ before small letters, and a before aa. The blank
    // after = belongs to the value.
    EXPECT_EQ(contents(settings_state.set_list),
              (pairs_t{{"B", ""}, {"_x", ""}, {"a", "1"}, {"aa", " two words"}, {"b", ""}}));
    ::testing::internal::CaptureStdout();
    // Five blanks and a tab stand between name and value whatever the name's length. A variable
    // without a value is printed as its name alone.
    var_list(settings_state.set_list);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "B\n_x\na     \t1\naa     \t two words\nb\n");
}

TEST_F(NameListTest, HdrListKeepsInsertionOrderAndMovesReset) {
    name_list& h = settings_state.hdr_list;
    EXPECT_EQ(var_set(h, {"X-B:", "=", "1"}), 1);
    EXPECT_EQ(var_set(h, {"X-A:", "=", "2"}), 1);
    EXPECT_EQ(var_set(h, {"Organization:", "=", "3"}), 1);
    // Setting X-B: again removes the first entry and appends a new one, so it ends up behind
    // Organization: instead of keeping its place.
    EXPECT_EQ(var_set(h, {"X-B:", "=", "4"}), 1);
    EXPECT_EQ(contents(h), (pairs_t{{"X-A:", "2"}, {"Organization:", "3"}, {"X-B:", "4"}}));
}

// --- lookups and the environment ---

TEST_F(NameListTest, EnvironmentAnswersSetListOnlyIgnoringCase) {
    // This changes the environment of the whole test process, which SetUp does not restore; the
    // env_unset at the end keeps it from reaching later tests.
    platform::env_set("PELM_TEST_EDITOR", "x=y");
    EXPECT_EQ(var_lookup(settings_state.set_list, "pelm_test_editor"), "x=y");
    EXPECT_EQ(get_var("Pelm_Test_Editor"), "x=y");
    EXPECT_FALSE(var_lookup(settings_state.ignore_list, "pelm_test_editor"));
    // One letter short: the whole name has to match, not just its beginning.
    EXPECT_FALSE(var_lookup(settings_state.set_list, "pelm_test_edito"));

    set({"pelm_test_editor=mine"});
    // A value in the list wins over the environment, whose x=y is still there.
    EXPECT_EQ(get_var("pelm_test_editor"), "mine");
    ::testing::internal::CaptureStdout();
    var_list(settings_state.set_list);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "pelm_test_editor     \tmine\n");
    platform::env_unset("PELM_TEST_EDITOR");
}

TEST_F(NameListTest, EmptyValueCountsAsSet) {
    // The environment can answer for set_list too, so the name must be one it is unlikely to hold.
    EXPECT_FALSE(is_set("pelm_test_flag"));
    set({"pelm_test_flag"});
    EXPECT_TRUE(is_set("pelm_test_flag"));
    EXPECT_EQ(get_var("pelm_test_flag"), "");
}

TEST_F(NameListTest, UnsetResults) {
    // The result is 1 when an entry was removed and 0 when there was nothing to remove, which is
    // not an error.
    EXPECT_EQ(var_unset(settings_state.set_list, "a"), 0);  // empty list
    set({"a", "b"});
    EXPECT_EQ(var_unset(settings_state.set_list, ""), 0);
    EXPECT_EQ(var_unset(settings_state.set_list, "A"), 0);  // names keep their case
    EXPECT_EQ(var_unset(settings_state.set_list, "a"), 1);
    EXPECT_EQ(var_unset(settings_state.set_list, "a"), 0);
    EXPECT_EQ(contents(settings_state.set_list), (pairs_t{{"b", ""}}));
}

// --- side effects on the internal settings ---

struct effect_row_t {
    argv_t words;
    // Called after var_set has run, so it reads the new state and not the state at the time the
    // table was built.
    std::function<std::string()> setting;
    std::string expected;
    std::string stored;  // the value the variable holds afterwards
};

// Turns numbers into text so that one row type serves numeric and string settings.
std::string num(int n) { return std::to_string(n); }

TEST_F(NameListTest, SetSideEffects) {
    // SetUp assigns new contents to the same global object, so this reference and the lambdas
    // using it stay valid across the resets in the loop.
    auto& s = settings_state;
    auto crt = [&] { return num(s.crt); };
    auto screen = [&] { return num(s.screen); };
    auto wrap = [&] { return num(s.wrap_column); };
    auto history = [&] { return num(s.history_size); };
    // Compares the whole flag word. As SetUp has cleared it, a match also shows that no other flag
    // was turned on. mil_time=no turns its flag on as well: the value is not looked at.
    auto flags = [] { return num(static_cast<int>(core_state.glob_flags)); };
    // Numbers may have leading blanks, a plus sign and trailing text: "  +40lines" gives 40. Text
    // without digits counts as 0 and is then raised to the minimum, so crt=abc gives 2, and a
    // number too large becomes 2147483647. The variable mostly keeps the text as typed, but
    // wrapcolumn stores the corrected number: " 72x" is kept as 72. In host lists each comma
    // becomes one blank, so home,,work is stored with two blanks and yields two hosts. For
    // complete, \E is 27 and \CD is 4; with a single character the second key is 0.
    const std::vector<effect_row_t> rows = {
        {{"crt=1"}, crt, "2", "1"},
        {{"crt=30"}, crt, "30", "30"},
        {{"crt"}, crt, "18", ""},
        {{"crt=abc"}, crt, "2", "abc"},
        {{"crt=  +40lines"}, crt, "40", "  +40lines"},
        {{"crt=99999999999999999999"}, crt, "2147483647", "99999999999999999999"},
        {{"screen=0"}, screen, "1", "0"},
        {{"screen"}, screen, "18", ""},
        {{"screen=25"}, screen, "25", "25"},
        {{"wrapcolumn=-5"}, wrap, "0", "0"},
        {{"wrapcolumn"}, wrap, "78", "78"},
        {{"wrapcolumn= 72x"}, wrap, "72", "72"},
        {{"history=0"}, history, "1", "0"},
        {{"history=-3"}, history, "1", "-3"},
        {{"history"}, history, "1", ""},
        {{"history=50"}, history, "50", "50"},
        {{"prompt=%m> "}, [&] { return s.prompt_format; }, "%m> ", "%m> "},
        {{"prompt"}, [&] { return s.prompt_format; }, "Msg %m of %t: ", ""},
        {{"escape=!"}, [&] { return s.escape_string; }, "!", "!"},
        {{"escape"}, [&] { return s.escape_string; }, "~", ""},
        {{"hdr_format=%f"}, [&] { return s.hdr_format; }, "%f", "%f"},
        {{"hdr_format"}, [&] { return s.hdr_format; }, "%25f %7d (%l/%c) \"%s\"", ""},
        {{"warning"}, flags, num(WARNING), ""},
        {{"mil_time=no"}, flags, num(MIL_TIME), "no"},
        {{"date_received"}, flags, num(DATE_RECV), ""},
        {{"complete"}, [&] { return num(s.complete_key1) + "," + num(s.complete_key2); },
         "27,4", "\\E\\CD"},
        {{"complete=ab"}, [&] { return num(s.complete_key1) + "," + num(s.complete_key2); },
         "97,98", "ab"},
        {{"complete=\t"}, [&] { return num(s.complete_key1) + "," + num(s.complete_key2); },
         "9,0", "\t"},
        {{"known_hosts=a,b  c"}, [&] { return ::testing::PrintToString(s.known_hosts); },
         ::testing::PrintToString(std::vector<std::string>{"a", "b", "c"}), "a b  c"},
        {{"hostname=home,,work"}, [&] { return ::testing::PrintToString(s.own_hosts); },
         ::testing::PrintToString(std::vector<std::string>{"home", "work"}), "home  work"},
        // the tokenizer cuts the words: ";" ends one, quotes keep blanks
        {{"known_hosts=a;b,'c d'"}, [&] { return ::testing::PrintToString(s.known_hosts); },
         ::testing::PrintToString(std::vector<std::string>{"a", "b", "'c d'"}), "a;b 'c d'"},
        {{"cmd_help=c:/lib/help"}, [&] { return s.help_path; }, "c:/lib/help", "c:/lib/help"},
        {{"realname=Ann Smith"}, [] { return platform::env_get("NAME").value_or("-"); },
         "Ann Smith", "Ann Smith"},
    };
    for (const effect_row_t& row : rows) {
        SetUp();
        SCOPED_TRACE(::testing::PrintToString(row.words));
        ASSERT_EQ(set(row.words), 1);
        EXPECT_EQ(row.setting(), row.expected);
        // Without an = find returns npos, and substr then takes the whole word, so crt and crt=30
        // both give crt.
        auto name = row.words[0].substr(0, row.words[0].find('='));
        EXPECT_EQ(get_var(name), row.stored);
    }
}

TEST_F(NameListTest, UnsetRestoresDefaults) {
    auto& s = settings_state;
    set({"cwd=/home/ann"});  // unset side effects need a non-empty list
    // 24 is the value after a reset, 18 the one unsetting leaves. The change to 18 shows that
    // unsetting acts on the setting even when the variable was not in the list.
    EXPECT_EQ(s.crt, 24);
    var_unset(s.set_list, "crt");  // never set
    EXPECT_EQ(s.crt, 18);

    set({"crt=30", "screen=5", "wrapcolumn=60", "history=9", "prompt=>", "escape=!",
         "hdr_format=%s", "warning", "mil_time", "date_received", "known_hosts=a",
         "hostname=b", "complete=xy"});
    for (const char* name : {"crt", "screen", "wrapcolumn", "history", "prompt", "escape",
                             "hdr_format", "warning", "mil_time", "date_received",
                             "known_hosts", "hostname", "complete"})
        EXPECT_EQ(var_unset(s.set_list, name), 1) << name;
    EXPECT_EQ(s.crt, 18);
    EXPECT_EQ(s.screen, 18);
    // Unsetting is not the same as setting without a value, which gives 78 here.
    EXPECT_EQ(s.wrap_column, 0);
    EXPECT_EQ(s.history_size, 1);
    EXPECT_EQ(s.prompt_format, "Msg %m of %t: ");
    EXPECT_EQ(s.escape_string, "~");
    EXPECT_EQ(s.hdr_format, "%25f %7d (%l/%c) \"%s\"");
    // One comparison covers the flags of warning, mil_time and date_received.
    EXPECT_EQ(core_state.glob_flags, 0u);
    EXPECT_TRUE(s.known_hosts.empty());
    EXPECT_TRUE(s.own_hosts.empty());
    EXPECT_EQ(s.complete_key1, 0);
    EXPECT_EQ(s.complete_key2, 0);
    EXPECT_EQ(contents(s.set_list), (pairs_t{{"cwd", "/home/ann"}}));
}

TEST_F(NameListTest, HelpPathDefaults) {
    const std::string lib = ::testing::TempDir() + "pelm_name_list_help";
    // A regular file has to exist at this path for the first row, where the default is accepted.
    std::ofstream(lib) << "%general%\n";
    const std::vector<std::pair<std::string, std::string>> rows = {
        {lib, lib},                                   // the default file exists
        {"", "cmd_help"},                             // no library directory known
        {lib + ".missing", "cmd_help"},               // the default is not there
        {::testing::TempDir(), "cmd_help"},           // it names a directory
    };
    for (const auto& [default_path, expected] : rows) {
        SetUp();
        SCOPED_TRACE(default_path);
        // This must follow SetUp, which clears core_state and the path with it.
        core_state.default_help_path = default_path;
        set({"cmd_help"});
        EXPECT_EQ(settings_state.help_path, expected);
        // The path chosen is also stored as the variable's value, although none was given.
        EXPECT_EQ(get_var("cmd_help"), expected);
        set({"cmd_help=elsewhere"});
        // Unsetting works the default out again instead of leaving elsewhere in place.
        var_unset(settings_state.set_list, "cmd_help");
        EXPECT_EQ(settings_state.help_path, expected);
    }
}

// --- refusals ---

TEST_F(NameListTest, ReadOnlySpecialVariables) {
    for (const char* name : {"status", "output", "version"}) {
        SetUp();
        // a is set before the refusal and stays; b comes after it and is not reached.
        EXPECT_EQ(set({"a", name, "b"}), 0);
        EXPECT_EQ(printed, std::string("You can't change ") + name + " with \"set\".\n");
        EXPECT_EQ(contents(settings_state.set_list), (pairs_t{{"a", ""}}));
    }
    // The mode variables always yield "0" or "1", so they are always refused.
    for (const char* name : {"iscurses", "istool", "hdrs_only", "is_shell", "is_sending",
                             "redirect"}) {
        SetUp();
        EXPECT_EQ(set({name}), 0) << name;
        EXPECT_EQ(printed, std::string("You can't change ") + name + " with \"set\".\n");
    }
    // thisfolder is special only while a folder is open.
    SetUp();
    EXPECT_EQ(set({"thisfolder"}), 1);
    SetUp();
    // An open folder is recognised by its name in mailfile, which SetUp leaves empty.
    core_state.mailfile = "c:/mail/in";
    EXPECT_EQ(set({"thisfolder"}), 0);
    // Other lists hold no special variables.
    EXPECT_EQ(var_set(settings_state.ignore_list, {"status"}), 1);
}

TEST_F(NameListTest, EditHdrsLockedWhileComposing) {
    set({"cwd=x", "edit_hdrs"});
    core_state.glob_flags |= IS_GETTING;
    ::testing::internal::CaptureStdout();
    // A refusal gives -1, so it can be told from 0, which means no such entry.
    EXPECT_EQ(var_unset(settings_state.set_list, "edit_hdrs"), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "You pelm finish this letter first.\n");
    // The refused word ends the call, so crt=30 behind it is not carried out and crt keeps its 24
    // from SetUp.
    EXPECT_EQ(set({"edit_hdrs=1", "crt=30"}), 0);
    EXPECT_EQ(printed, "You pelm finish this letter first.\n");
    EXPECT_EQ(contents(settings_state.set_list), (pairs_t{{"cwd", "x"}, {"edit_hdrs", ""}}));
    EXPECT_EQ(settings_state.crt, 24);

    // The lock depends on this flag alone: once it is cleared, the same assignment succeeds.
    core_state.glob_flags &= ~IS_GETTING;
    EXPECT_EQ(set({"edit_hdrs=1"}), 1);
    EXPECT_EQ(get_var("edit_hdrs"), "1");
}

// set_cwd: the variable cwd from the working directory.
namespace fs = std::filesystem;

TEST(SetCwd, ReadsTheDirectoryOrReportsAndUnsets) {
    fs::path back = fs::current_path();
    fs::path gone = fs::temp_directory_path() / "pelm_set_cwd";
    fs::create_directories(gone);
    settings_state = {};
    fs::current_path(gone);
    set_cwd();
    EXPECT_EQ(get_var("cwd"), fs::current_path().string());
    // A working directory that no longer exists cannot be read.
    fs::remove(gone);
    testing::internal::CaptureStdout();
    set_cwd();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "set_cwd: No such file or directory\n");
    fs::current_path(back);
    EXPECT_FALSE(is_set("cwd"));
}

}  // namespace
}  // namespace pelm
