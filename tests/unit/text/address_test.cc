#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/core.h"
#include "folder/own_addresses.h"
#include "settings/settings.h"
#include "text/text.h"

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

TEST(FixUpAddr, KeepsALongListWhole) {
    std::string list;
    for (int i = 0; i < 1000; ++i) list += "address" + std::to_string(1000 + i) + " ";
    fix_up_addr(&list);
    // 11 characters and ", " per address, the last without: nothing is dropped.
    EXPECT_EQ(list.size(), 1000u * 13 - 2);
    EXPECT_EQ(list.substr(list.size() - 13), ", address1999");
}

TEST(FixUpAddr, KeepsWhatCameBeforeAMalformedAddress) {
    std::string list = "a, b, Joe <j, c";
    captured([&] { fix_up_addr(&list); });
    EXPECT_EQ(list, "a, b");
}

// ---- strip_to_addresses, bare_addresses ----

TEST(StripToAddresses, KeepsBareAddresses) {
    std::string list = "Joe <j@x>, (Ann) ann,\tbob carl, (Nobody), \"Smith, Al\" <al@y> (A)";
    EXPECT_EQ(strip_to_addresses(&list), 0);
    EXPECT_EQ(list, "j@x, ann, bob, carl, al@y");
    list = "";
    EXPECT_EQ(strip_to_addresses(&list), 0);
    EXPECT_EQ(list, "");
}

TEST(StripToAddresses, MalformedIsAFailure) {
    std::string list = "Al <a@x>, Joe <j, b";
    int result = 0;
    std::string out = captured([&] { result = strip_to_addresses(&list); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(list, "a@x");
    EXPECT_EQ(out, "Warning! Malformed address: \"Joe <j, b\"\n");
}

TEST(BareAddresses, OneArgumentEach) {
    // Shell characters and blanks inside brackets stay inside their one argument.
    auto args = bare_addresses("Joe <a;b@x>, `id`@y, x|y, <two words>, $HOME, <>, (Nobody)");
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, (std::vector<std::string>{"a;b@x", "`id`@y", "x|y", "two words", "$HOME"}));
    captured([&] { args = bare_addresses("a, Joe <j"); });
    EXPECT_EQ(args, std::nullopt);
}

// ---- wrap_addr_list ----

TEST(WrapAddrList, Table) {
    const std::string a(10, 'a'), b(10, 'b'), c(10, 'c'), d(10, 'd');
    const std::string four = a + "," + b + " " + c + ",, " + d;
    struct row_t {
        std::string list;
        std::size_t width;
        std::string expected;
    };
    const std::vector<row_t> rows = {
        {"", 80, ""},
        {"a ,b, ", 80, "a, b"},
        {"Joe <j@x>,(Ann) ann", 80, "Joe <j@x>, (Ann) ann"},
        // A line of 22 plus 10 and 8 reaches 31, so the third address opens a new line.
        {four, 31, a + ", " + b + ", \n\t" + c + ", " + d},
        // At 30 even the second does; the first never moves.
        {four, 30, a + ", \n\t" + b + ", \n\t" + c + ", \n\t" + d},
        {a, 1, a},
        // An address longer than the width stays whole.
        {a + ", " + std::string(90, 'x'), 80, a + ", \n\t" + std::string(90, 'x')},
    };
    for (const row_t& row : rows) {
        std::string list = row.list;
        wrap_addr_list(&list, row.width);
        EXPECT_EQ(list, row.expected) << row.list << " at " << row.width;
        // A folded list folds the same way again.
        wrap_addr_list(&list, row.width);
        EXPECT_EQ(list, row.expected) << "again: " << row.list;
    }
}

TEST(WrapAddrList, MalformedTailIsKept) {
    std::string list = "a,b, Joe <j, c";
    std::string out = captured([&] { wrap_addr_list(&list, 80); });
    EXPECT_EQ(list, "a, b, Joe <j, c");
    EXPECT_EQ(out, "Warning! Malformed address: \"Joe <j, c\"\n");
}

// ---- rm_redundant_addrs ----

TEST(RmRedundantAddrs, Table) {
    struct row_t {
        std::string to, cc, to_after, cc_after;
    };
    const std::vector<row_t> rows = {
        {"", "", "", ""},
        // Repeats within To, compared in bang form ignoring case; the first stays.
        {"joe@host, HOST!JOE, bob, (Joe) Joe@Host", "", "joe@host, bob", ""},
        {"joe%a@b, b!a!joe", "", "joe%a@b", ""},
        // Cc entries already in To or earlier in Cc.
        {"bob", "Bob <BOB>, ann, ann@x, x!ann, ann", "bob", "ann, ann@x"},
        {"a, b", "b, c, a", "a, b", "c"},
        {"Joe <joe@x> (J)", "joe@x", "Joe <joe@x> (J)", ""},
        // Both lists come out with ", " and no trailing separators.
        {"a ,b,,c ,", "d\t e,", "a, b, c", "d, e"},
        // Different users at one host, or one user at different hosts, are different.
        {"joe@x, ann@x, joe@y, x!joe!z", "", "joe@x, ann@x, joe@y, x!joe!z", ""},
    };
    for (const row_t& row : rows) {
        std::string to = row.to, cc = row.cc;
        rm_redundant_addrs(&to, &cc);
        EXPECT_EQ(to, row.to_after) << row.to << " | " << row.cc;
        EXPECT_EQ(cc, row.cc_after) << row.to << " | " << row.cc;
    }
}

TEST(RmRedundantAddrs, Remembers256Addresses) {
    std::string to;
    for (int i = 0; i < 256; ++i) to += "u" + std::to_string(i) + ", ";
    std::string cc = "u0, u256, u256";
    rm_redundant_addrs(&to, &cc);
    EXPECT_EQ(to.substr(to.size() - 6), ", u255");
    // The table is full: u0 is known, the two u256 are never remembered.
    EXPECT_EQ(cc, "u256, u256");
}

TEST(RmRedundantAddrs, MalformedTailIsKept) {
    std::string to = "a, a, Joe <j", cc = "a, b";
    captured([&] { rm_redundant_addrs(&to, &cc); });
    EXPECT_EQ(to, "a, Joe <j");
    EXPECT_EQ(cc, "b");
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

TEST(TakeMeOffSettings, ReadsTheUserAndTheHosts) {
    core_state_t saved_core = core_state;
    settings_state_t saved_settings = settings_state;
    core_state.login_name = "joe";
    settings_state.own_hosts = {"home"};
    settings_state.alternates_list = {"eoj!krow"};
    std::string list = "joe, joe@home, work!joe, joe@away, bob";
    take_me_off(&list);
    EXPECT_EQ(list, "joe@away, bob");
    core_state = saved_core;
    settings_state = saved_settings;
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
