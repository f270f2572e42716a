#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "send/address.h"

namespace pelm {
namespace {

std::string captured(const std::function<void()>& run) {
    ::testing::internal::CaptureStdout();
    run();
    return ::testing::internal::GetCapturedStdout();
}

// ---- get_name_n_addr: the four name forms, separators, malformed input ----

struct parse_row_t {
    std::string text;
    std::optional<std::size_t> end;  // none: refused
    std::string name;
    std::string address;
    std::string printed;
};

TEST(GetNameNAddr, Table) {
    const std::vector<parse_row_t> rows = {
        // Empty and blank texts hold no address.
        {"", std::nullopt, "", "", ""},
        {" \t ", std::nullopt, "", "", ""},
        // Bare addresses end at a blank or a comma.
        {"joe", 3, "", "joe", ""},
        {"  joe bob", 5, "", "joe", ""},
        {"joe@x, bob", 5, "", "joe@x", ""},
        {"joe@x more, bob", 5, "", "joe@x", ""},
        // Name and angle brackets, blanks inside the brackets dropped.
        {"Joe Smith <joe@x>", 17, "Joe Smith", "joe@x", ""},
        {"Joe <  joe@x  >, bob", 15, "Joe", "joe@x", ""},
        {"\"Smith, Joe\" <joe@x>", 20, "\"Smith, Joe\"", "joe@x", ""},
        // A comment after the brackets joins the name; nested parentheses balance.
        {"Joe <joe@x> (the (real) one)", 28, "Joe  (the (real) one)", "joe@x", ""},
        // Name in parentheses after or before the address.
        {"joe@x (Joe Smith)", 17, "Joe Smith", "joe@x", ""},
        {"(Joe Smith) joe@x, bob", 17, "Joe Smith", "joe@x", ""},
        {"joe@x (Joe (J) Smith), bob", 21, "Joe (J) Smith", "joe@x", ""},
        // A comment before angle brackets: the name runs up to the "<".
        {"joe (Joe) <j@x>", 15, "joe (Joe)", "j@x", ""},
        // Malformed: every refusal says why.
        {"Joe <joe@x", std::nullopt, "", "", "Warning! Malformed address: \"Joe <joe@x\"\n"},
        {"<joe@x> (Joe", std::nullopt, "", "", "Warning! Malformed name: \" (Joe\"\n"},
        {"<joe@x> Joe)", std::nullopt, "", "", "Warning! Malformed name: \" Joe)\"\n"},
        {"joe@x (Joe", std::nullopt, "", "", "Warning! Malformed address: \"joe@x (Joe\"\n"},
        {"\"Joe", std::nullopt, "", "", "Warning! Malformed address: \"\"Joe\"\n"},
        {"(Joe) <j@x", std::nullopt, "", "", "Warning! Malformed address: \"(Joe) <j@x\"\n"},
        // Bytes are bytes: a NUL inside an address stays.
        {std::string("jo\0e@x y", 8), 6, "", std::string("jo\0e@x", 6), ""},
    };
    for (const parse_row_t& row : rows) {
        std::string name = "stale", address = "stale";
        std::optional<std::size_t> end;
        std::string out = captured([&] { end = get_name_n_addr(row.text, &name, &address); });
        SCOPED_TRACE(row.text);
        EXPECT_EQ(end, row.end);
        EXPECT_EQ(out, row.printed);
        if (row.end) {
            EXPECT_EQ(name, row.name);
            EXPECT_EQ(address, row.address);
        }
    }
}

TEST(GetNameNAddr, BuffersAreOptional) {
    EXPECT_EQ(get_name_n_addr("Joe <joe@x>", nullptr, nullptr), std::optional<std::size_t>(11));
}

// ---- Walking a list ----

TEST(SplitAddresses, NamesAndSeparators) {
    // Angle form, a comma, then a name in parentheses before a bare user name.
    auto all = split_addresses("Joe Smith <joe@x>,, (Ann Lee) ann , bob carl");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].text, "Joe Smith <joe@x>");
    EXPECT_EQ(all[0].name, "Joe Smith");
    EXPECT_EQ(all[1].text, "(Ann Lee) ann");
    EXPECT_EQ(all[1].name, "Ann Lee");
    EXPECT_EQ(all[1].address, "ann");
    EXPECT_EQ(all[2].text, "bob");
    EXPECT_EQ(all[3].text, "carl");
}

TEST(SplitAddresses, MalformedStopsTheWalk) {
    std::size_t rest = 0;
    std::vector<address_t> all;
    std::string out = captured([&] { all = split_addresses("a, Joe <j, b", &rest); });
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(rest, 3u);
    EXPECT_EQ(out, "Warning! Malformed address: \"Joe <j, b\"\n");
}

TEST(FixUpAddr, NormalisesSeparators) {
    std::string list = " a ,b,,  Joe <j@x> ,  (Ann) ann\t";
    fix_up_addr(&list);
    EXPECT_EQ(list, "a, b, Joe <j@x>, (Ann) ann");
    // After angle brackets everything up to the next comma is the name's.
    list = "Joe <j@x> (Joe) again";
    fix_up_addr(&list);
    EXPECT_EQ(list, "Joe <j@x> (Joe) again");
}

TEST(FixUpAddr, StopsAtWholeAddressBelow510) {
    std::string list;
    for (int i = 0; i < 100; ++i) list += "address" + std::to_string(10 + i) + " ";
    fix_up_addr(&list);
    // 9 characters and ", " per address: 46 fit in 509, the 47th would not.
    EXPECT_EQ(list.size(), 504u);
    EXPECT_EQ(list.substr(list.size() - 9), "address55");
}

TEST(FixUpAddr, KeepsWhatCameBeforeAMalformedAddress) {
    std::string list = "a, b, Joe <j, c";
    captured([&] { fix_up_addr(&list); });
    EXPECT_EQ(list, "a, b");
}

// ---- take_me_off ----

class TakeMeOffTest : public ::testing::Test {
protected:
    // Alternates as the store keeps them: "!uucp!joe" reversed, and a plain "*".
    std::vector<std::string> alternates{"eoj!pcuu"};
    std::vector<std::string> hosts{"home", "home.example.com"};
    own_addresses_t me{"joe", alternates, hosts};

    std::string off(std::string list) {
        take_me_off(&list, me);
        return list;
    }
};

TEST_F(TakeMeOffTest, Table) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"joe", ""},
        {"joe, bob", "bob"},
        {"bob,joe,ann", "bob, ann"},
        // The login name at an own host, in either notation and any case.
        {"home!joe", ""},
        {"joe@home", ""},
        {"Joe Q <joe@HOME.example.com>", ""},
        {"joe%home@relay", ""},
        // A foreign host is someone else.
        {"joe@away", "joe@away"},
        {"away!joe", "away!joe"},
        // The exact login name only: no case folding, no prefix.
        {"JOE", "JOE"},
        {"joey", "joey"},
        // A path ending with the alternate's path, at a "!" boundary.
        {"a!b!uucp!joe", ""},
        {"uucp!joe", ""},
        {"xuucp!joe", "xuucp!joe"},
        // Names and comments of the others stay as written.
        {"Bob <bob@x>, joe, (Ann) ann", "Bob <bob@x>, (Ann) ann"},
        {"", ""},
    };
    for (const auto& [list, expected] : rows) EXPECT_EQ(off(list), expected) << list;
}

TEST_F(TakeMeOffTest, StarMeansTheLoginAnywhere) {
    alternates = {"*"};
    me.alternates = alternates;
    EXPECT_EQ(off("joe@anywhere, bob@anywhere, far!away!joe"), "bob@anywhere");
}

TEST_F(TakeMeOffTest, MalformedTailIsKept) {
    std::string result;
    std::string out = captured([&] { result = off("joe, bob, Ann <ann"); });
    EXPECT_EQ(result, "bob, Ann <ann");
    EXPECT_EQ(out, "Warning! Malformed address: \"Ann <ann\"\n");
}

// ---- from_line_to_address ----

TEST(FromLineToAddress, Table) {
    struct row_t {
        std::string text;
        std::optional<std::size_t> end;
        std::string out;
    };
    const std::vector<row_t> rows = {
        {"joe", 3, "joe"},
        {"a!b!joe", 7, "a!b!joe"},
        {"  <joe@x>", 9, "joe@x"},
        {"\"Joe\" <joe@x> rest", 13, "joe@x"},
        {"@relay:user", 11, "user@relay"},
        {"@r1,@r2:u@h", 11, "u@h"},
        {"<@r1,@r2:u@h>", 13, "u@h"},
        {"@relay:user rest", 11, "user@relay"},
        {"@r1:a!b", 7, "@r1:a!b"},
        // Refused forms.
        {"", std::nullopt, ""},
        {"   ", std::nullopt, ""},
        {"<joe@x", std::nullopt, ""},
        {"<>", std::nullopt, ""},
        {"<joe x>", std::nullopt, ""},
        {"@relay", std::nullopt, ""},
        {"@relay:", std::nullopt, ""},
        {"@relay user:x", std::nullopt, ""},
        {"\"unterminated", std::nullopt, ""},
        {"\"only quoted\"", std::nullopt, ""},
    };
    for (const row_t& row : rows) {
        std::string out = "stale";
        auto end = from_line_to_address(row.text, &out);
        SCOPED_TRACE(row.text);
        EXPECT_EQ(end, row.end);
        if (row.end) {
            EXPECT_EQ(out, row.out);
        }
    }
}

TEST(FromLineToAddress, TracesAboveDebugOne) {
    std::string out;
    std::string printed = captured([&] { (void)from_line_to_address("<a@b>", &out, 2); });
    EXPECT_EQ(printed, "Converting \"<a@b>\" to \"a@b\"\n");
    printed = captured([&] { (void)from_line_to_address("<a@b>", &out, 1); });
    EXPECT_EQ(printed, "");
}

}  // namespace
}  // namespace pelm
