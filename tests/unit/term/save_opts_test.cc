#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../platform/scratch_dir.h"
#include "core/core.h"
#include "settings/settings.h"
#include "term/term.h"

namespace pelm {
namespace {

struct word_case_t {
    const char* text;
    bool quoting;
    bool after_blank;
    const char* written;
};

// Each row: a name or value, how its list writes values, and the text written for it.
const word_case_t WORD_CASES[] = {
    // The usual forms: bare, apostrophes for blanks and separators, the other quote kind.
    {"pelm", true, false, "pelm"},
    {"c:\\mail\\box", true, false, "c:\\mail\\box"},
    {"~/mail", true, false, "~/mail"},
    {"two words", true, false, "'two words'"},
    {"a\tb", true, false, "'a\tb'"},
    {"a;b", true, false, "'a;b'"},
    {"a|b", true, false, "'a|b'"},
    {"it's", true, false, "\"it's\""},
    {"%25f \"%s\"", true, false, "'%25f \"%s\"'"},
    // Lists without quoting: words joined by single blanks stay bare.
    {"ann, bob", false, true, "ann, bob"},
    {"Acme Corp", false, true, "Acme Corp"},
    // Forms that would not read back: quoted where plain quoting serves ...
    {"a;b", false, true, "'a;b'"},
    {"text/plain;  charset=utf-8", false, true, "'text/plain;  charset=utf-8'"},
    {"two  blanks", false, true, "'two  blanks'"},
    {" lead", false, true, "' lead'"},
    {"\"Ann Smith\" <ann@x>", false, true, "'\"Ann Smith\" <ann@x>'"},
    {"O'Reilly", false, true, "\"O'Reilly\""},
    {"a#b", true, false, "'a#b'"},
    {"#123", false, true, "'#123'"},
    {"$HOME", true, false, "'$HOME'"},
    {"c:\\dir\\", true, false, "'c:\\dir\\'"},
    {"~/x", false, true, "'~/x'"},
    {"a ~b", false, true, "'a ~b'"},
    // ... and pieces where neither quote kind can hold the text.
    {"it's $5", true, false, "'it'\"'\"'s $5'"},
    {"it's ~/x", true, false, "'it'\"'\"'s ~/x'"},
    {"'\"", true, false, "\"'\"'\"'"},
    {"say \"it's\"", true, false, "'say \"it'\"'\"'s\"'"},
    {"a'b\"c", true, false, "'a'\"'\"'b\"c'"},
    {"'", false, true, "\"'\""},
};

TEST(SaveOptsTest, WordsReadBackUnchanged) {
    for (const word_case_t& c : WORD_CASES)
        EXPECT_EQ(init_file_word(c.text, c.quoting, c.after_blank), c.written) << c.text;
}

class SavedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_state = {};
        core_state = {};
        term_state = {};
        core_state.login_name = "joe";
    }
    void TearDown() override { term_state = {}; }
};

TEST_F(SavedSettingsTest, NothingSetWritesNothing) { EXPECT_EQ(saved_settings(), ""); }

// Every section in its place, with cwd left out and empty lists without their heading;
// maps newest first (the list's order), in key notation, always quoted.
TEST_F(SavedSettingsTest, SectionsInOrder) {
    settings_state_t& s = settings_state;
    s.set_list = {{"cwd", "/here"}, {"quiet", ""}, {"record", "+out"}};
    s.hdr_list = {{"X-Note:", "a; b"}, {"X-Empty:", ""}};
    s.alternates_list = {alternate_stored_form("host2", "joe")};
    s.cmd_list = {{"d", "delete"}};
    term_state.line_maps = {{0, 0, "\x1b[A", "next\n"}, {0, 0, "q", std::nullopt}};
    term_state.compose_maps = {{0, 0, "'", std::string("it's")}};
    EXPECT_EQ(saved_settings(),
              "#\n# basic variable settings\n#\n"
              "set quiet\n"
              "set record=+out\n"
              "#\n# mail headers for outgoing mail\n#\n"
              "my_hdr X-Note: 'a; b'\n"
              "my_hdr X-Empty:=\n"
              "alts host2 \n"
              "#\n# command abbreviations\n#\n"
              "cmd d delete\n"
              "#\n# line mode mappings\n#\n"
              "map '\\E[A' 'next\\n'\n"
              "map 'q'\n"
              "#\n# composition mode mappings\n#\n"
              "map! \"'\" \"it's\"\n");
}

std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A write that fails part way (here past a file-size limit) keeps the old file whole and
// leaves no temporary file beside it.
TEST_F(SavedSettingsTest, FailedWriteKeepsTheOldFile) {
    namespace fs = std::filesystem;
    platform::scratch_dir_t scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = scratch.path();
    const fs::path target = dir / "pelm.rc";
    std::ofstream(target, std::ios::binary) << "set old\n";
    settings_state.set_list = {{"long", std::string(8192, 'x')}};
    argv_t words{"saveopts", target.string()};
    ASSERT_EQ(push_input("y\n"), 0);

    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 1024;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ::testing::internal::CaptureStdout();
    int r = saveopts_cmd(2, words, nullptr);
    std::string printed = ::testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    reset_input();

    EXPECT_EQ(r, -1);
    const std::string t = target.string();
    EXPECT_NE(printed.find(t + ": File too large\n\"" + t + "\" unchanged.\n"), std::string::npos)
        << printed;
    EXPECT_EQ(contents(target), "set old\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace pelm
