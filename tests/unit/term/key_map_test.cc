// Key maps: storing with its warnings, removing, looking up, and the map commands'
// messages.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"
#include "settings/settings.h"
#include "term/term.h"

namespace pelm {
namespace {

// The tests share the maps in term_state, so SetUp clears them. Both helpers return the text
// printed by one call, which is where the warnings and messages appear.
class KeyMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        core_state = {};
        term_state = {};
    }
    static std::string add(const std::string& key, const std::string& expansion) {
        ::testing::internal::CaptureStdout();
        add_map(key, expansion, &term_state.line_maps);
        return ::testing::internal::GetCapturedStdout();
    }
    static std::string run(argv_t argv) {
        ::testing::internal::CaptureStdout();
        // The result is 0 even for a key that isn't mapped; the message alone tells the
        // difference.
        EXPECT_EQ(map_cmd(static_cast<int>(argv.size()), argv, nullptr), 0);
        return ::testing::internal::GetCapturedStdout();
    }
};

// ---- add_map ----
TEST_F(KeyMapTest, PrefixWarningsBothWays) {
    // New maps go to the front, so after "ab" and "a" the list reads a, ab. Adding "abc" meets
    // both as prefixes and warns in that order.
    EXPECT_EQ(add("ab", "x"), "");
    EXPECT_EQ(add("a", "y"), "Warning: \"a\" prefixes \"ab\" (macro)\n");
    EXPECT_EQ(add("abc", "z"),
              "Warning: \"a\" (macro) prefixes: \"abc\"\nWarning: \"ab\" (macro) prefixes: \"abc\"\n");
    ASSERT_EQ(term_state.line_maps.size(), 3u);
    EXPECT_EQ(term_state.line_maps[0].k_key, "abc");
}

TEST_F(KeyMapTest, ReplacingAKeyKeepsOneMapAtTheFront) {
    (void)add("a", "one");
    (void)add("b", "two");
    // The old map of the same key is replaced without a prefix warning, and the new one moves
    // ahead of "b".
    EXPECT_EQ(add("a", "three"), "");
    ASSERT_EQ(term_state.line_maps.size(), 2u);
    EXPECT_EQ(term_state.line_maps[0].k_key, "a");
    EXPECT_EQ(map_expansion("a", term_state.line_maps), "three");
    EXPECT_EQ(remove_map("a", &term_state.line_maps), 1);
    EXPECT_EQ(remove_map("a", &term_state.line_maps), 0);
    EXPECT_EQ(map_expansion("a", term_state.line_maps), std::nullopt);
}

TEST_F(KeyMapTest, RequestsAreChecked) {
    // Known names in brackets pass silently, and an escaped bracket does not start a request.
    EXPECT_EQ(add("k", "a[getline]b[getstr]\\[x]"), "");
    // The check stops at the first unknown name, and the map is stored all the same.
    EXPECT_EQ(add("k", "a[bogus]b[other]"), "Warning: unrecognized curses command: \"bogus\"\n");
    EXPECT_EQ(map_expansion("k", term_state.line_maps), "a[bogus]b[other]");
}

// ---- The commands ----
TEST_F(KeyMapTest, CommandMessages) {
    EXPECT_EQ(run({"map", "\\Cx", "echo", "\\Ea"}), "");
    // Maps hold decoded keys: \Cx is the byte 0x18. The literal is split because "\x1ba" would
    // read the a as another hex digit.
    EXPECT_EQ(map_expansion("\x18", term_state.line_maps), "echo \x1b" "a");
    EXPECT_EQ(run({"map", "\\Cx"}), "\"\\CX\" is mapped to \"echo \\Ea\".\n");
    EXPECT_EQ(run({"map", "zz"}), "\"zz\" isn't mapped.\n");
    // map! looks in a separate list, so the key just mapped is unknown to it.
    EXPECT_EQ(run({"map!", "\\Cx"}), "\"\\CX\" isn't mapped.\n");
    EXPECT_EQ(run({"unmap", "zz"}), "\"zz\" isn't bound to a command.\n");
    EXPECT_EQ(run({"unmap", "\\Cx"}), "");
    EXPECT_TRUE(term_state.line_maps.empty());
}

TEST_F(KeyMapTest, EmptyListings) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(show_maps("map!", term_state.compose_maps), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "No map! settings.\n");
}

TEST_F(KeyMapTest, DebugTracesTheBinding) {
    core_state.debug = 1;
    EXPECT_EQ(run({"map", "k", "text"}), "\"k\" will execute \"macro\".\n");
}

}  // namespace
}  // namespace pelm
