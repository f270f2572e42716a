#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "settings/mail_alias.h"
#include "settings/settings.h"

namespace pelm {
namespace {

class AliasToAddressTest : public ::testing::Test {
protected:
    std::map<std::string, std::string, std::less<>> aliases;
    std::string printed;

    std::optional<std::string> expand(const std::string& list) {
        alias_lookup_t lookup = [this](std::string_view name) -> std::optional<std::string> {
            auto it = aliases.find(name);
            if (it == aliases.end()) return std::nullopt;
            return it->second;
        };
        ::testing::internal::CaptureStdout();
        std::optional<std::string> result = alias_to_address(list, lookup);
        printed = ::testing::internal::GetCapturedStdout();
        return result;
    }

    // aliases a1 .. a<n>, each naming the next, the last naming "end".
    void chain(int n) {
        for (int i = 1; i <= n; ++i)
            aliases["a" + std::to_string(i)] = i == n ? "end" : "a" + std::to_string(i + 1);
    }
};

TEST_F(AliasToAddressTest, Expansions) {
    aliases = {{"team", "ann, sub, Carl <carl@x>"},
               {"sub", "dave@y, eve"},
               {"nobody", ""},
               {"carl@x", "not a key inside an alias"}};
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"bob", "bob"},
        // Inside an alias value the whole text is the key.
        {"team", "ann, dave@y, eve, Carl <carl@x>"},
        // At the top level the bare address is the key, and the name goes with it.
        {"The Team <team>, bob", "ann, dave@y, eve, Carl <carl@x>, bob"},
        // An alias without a value is an address of its own.
        {"nobody", "nobody"},
        {" bob ,, fred ", "bob, fred"},
    };
    for (const auto& [list, expected] : rows) {
        EXPECT_EQ(expand(list), expected) << list;
        EXPECT_EQ(printed, "");
    }
}

TEST_F(AliasToAddressTest, NoAliasesGiveACopy) {
    EXPECT_EQ(alias_to_address(" a ,b", alias_lookup_t{}), " a ,b");
    EXPECT_EQ(alias_to_address("", alias_lookup_t{}), "");
}

TEST_F(AliasToAddressTest, Refusals) {
    EXPECT_EQ(expand(""), std::nullopt);
    EXPECT_EQ(printed, "");
    // Expanding only the part before a malformed address would lose the rest.
    aliases = {{"bad", "ann, Joe <joe"}};
    EXPECT_EQ(expand("a, Bob <b, c"), std::nullopt);
    EXPECT_EQ(printed, "Warning! Malformed address: \"Bob <b, c\"\n");
    EXPECT_EQ(expand("x, bad"), std::nullopt);
    EXPECT_EQ(printed, "Warning! Malformed address: \"Joe <joe\"\n");
}

TEST_F(AliasToAddressTest, ThirtyLevelsAreTooMany) {
    aliases = {{"me", "me"}};
    EXPECT_EQ(expand("bob, me"), std::nullopt);
    EXPECT_EQ(printed, "alias references too many addresses!\n");
    // The list is level 1, so 28 aliases deep still expands and 29 do not.
    chain(28);
    EXPECT_EQ(expand("a1"), "end");
    chain(29);
    EXPECT_EQ(expand("a1"), std::nullopt);
    EXPECT_EQ(printed, "alias references too many addresses!\n");
    // The failure leaves nothing behind for the next expansion.
    aliases.erase("a1");
    EXPECT_EQ(expand("a2"), "end");
}

TEST_F(AliasToAddressTest, AtMost512Characters) {
    aliases = {{"x", "unused"}};
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += "addr" + std::to_string(1000 + i) + ", ";
    // Each address counts with its ", ": 500 + 10 + 2 fill the 512 exactly.
    std::optional<std::string> full = expand(fifty + "abcdefghij");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), 510u);
    EXPECT_EQ(expand(fifty + "abcdefghijk"), std::nullopt);
    EXPECT_EQ(printed, "address length too long.\n");
    // Without aliases the copy has the same room: a long list is refused, never cut.
    std::string copy = fifty + "abcdefghij";
    EXPECT_EQ(alias_to_address(copy, alias_lookup_t{}), copy);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(alias_to_address(copy + "k", alias_lookup_t{}), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "address length too long.\n");
}

TEST(AliasToAddressSettings, ReadsTheMailAliases) {
    settings_state_t saved = settings_state;
    settings_state.alias_list = {{"team", "ann, bob"}};
    EXPECT_EQ(alias_to_address("team, carl"), "ann, bob, carl");
    settings_state.alias_list.clear();
    EXPECT_EQ(alias_to_address(" team "), " team ");
    settings_state = saved;
}

}  // namespace
}  // namespace pelm
