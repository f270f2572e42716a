// expand_braces and expand_filenames: alternatives in order, sorted existing names,
// hidden names, directories, relative patterns, and the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "settings/settings.h"
#include "term/term.h"

namespace fs = std::filesystem;

namespace pelm {
namespace {

using names_t = std::vector<std::string>;

// ---- Braces ----
TEST(ExpandBracesTest, AlternativesLastFirst) {
    // Later alternatives come out first, at each nesting level: in {a,b{c,d}} the second part
    // yields bd, then bc, and a comes last. An empty alternative counts too, and an escaped brace
    // stays as written, backslash included.
    const std::vector<std::pair<std::string, names_t>> rows = {
        {"plain", {"plain"}},
        {"a{x,y}z", {"ayz", "axz"}},
        {"{a,b{c,d}}", {"bd", "bc", "a"}},
        {"{a,}x", {"x", "ax"}},
        {"\\{a,b}", {"\\{a,b}"}},
    };
    for (const auto& [pattern, want] : rows) {
        names_t got;
        EXPECT_EQ(expand_braces(pattern, &got), static_cast<int>(want.size())) << pattern;
        EXPECT_EQ(got, want) << pattern;
    }
    // Starts with an old entry to show that the list is emptied even when the unclosed brace makes
    // the call fail.
    names_t got{"stale"};
    EXPECT_EQ(expand_braces("a{b,c", &got), -1);
    EXPECT_TRUE(got.empty());
}

// ---- File names ----
class ExpandFilenamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_state = {};
        core_state = {};
        dir_ = fs::temp_directory_path() / "pelm_expand_test";
        // Clears what an interrupted earlier run may have left, since an extra file would change
        // the counts.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
        for (const char* f : {"a.c", "b.c", ".h.c", "a.bak", "sub/x.c"})
            std::ofstream(dir_ / f) << "x";
        // Makes "~" lead into the test directory instead of the real home.
        set_var("home", dir_.string());
    }
    void TearDown() override { fs::remove_all(dir_); }

    names_t expand(const std::string& pattern, int want_count) {
        names_t got;
        EXPECT_EQ(expand_filenames(pattern, &got), want_count) << pattern;
        return got;
    }
    std::string d(const std::string& name) const { return dir_.string() + "/" + name; }

    fs::path dir_;
};

TEST_F(ExpandFilenamesTest, SortedMatchesWithTheirDirectory) {
    // The star does not match a leading dot, so .h.c is missing here and needs the pattern with
    // its own dot below.
    EXPECT_EQ(expand(d("*.c"), 2), (names_t{d("a.c"), d("b.c")}));
    EXPECT_EQ(expand(d(".*.c"), 1), (names_t{d(".h.c")}));
    // The names are sorted after the braces are expanded, so b,a still gives a.c first.
    EXPECT_EQ(expand(d("{b,a}.c"), 2), (names_t{d("a.c"), d("b.c")}));
    EXPECT_EQ(expand(d("*/x.?"), 1), (names_t{d("sub/x.c")}));
    EXPECT_EQ(expand(d("a.c"), 1), (names_t{d("a.c")}));
    EXPECT_EQ(expand(d("sub"), 1), (names_t{d("sub")}));
    // Finding nothing is not a failure: the count is 0 for a wildcard and for a plain name alike.
    // A directory that cannot be read gives -1, as in Failures.
    EXPECT_TRUE(expand(d("*.z"), 0).empty());
    EXPECT_TRUE(expand(d("none"), 0).empty());
}

TEST_F(ExpandFilenamesTest, HomeAndRelativePatterns) {
    // "~" expands with the program's own separator; the matches are joined with "/".
    EXPECT_EQ(expand("~/a.*", 2), (names_t{d("a.bak"), d("a.c")}));
    // The working directory belongs to the whole process, so it is put back before TearDown
    // removes the directory it points to.
    fs::path was = fs::current_path();
    fs::current_path(dir_);
    EXPECT_EQ(expand("*.c", 2), (names_t{"a.c", "b.c"}));
    EXPECT_EQ(expand("sub/*", 1), (names_t{"sub/x.c"}));
    fs::current_path(was);
}

TEST_F(ExpandFilenamesTest, Failures) {
    names_t got{"stale"};
    EXPECT_EQ(expand_filenames(d("missing/*"), &got), -1);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(expand_filenames("~nobody/*", &got), -1);
    EXPECT_EQ(expand_filenames(d("{a,b"), &got), -1);
}

}  // namespace
}  // namespace pelm
