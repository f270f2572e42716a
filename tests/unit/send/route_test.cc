#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "send/route.h"

namespace pelm {
namespace {

class RouteTest : public ::testing::Test {
protected:
    std::vector<std::string> own{"home"};
    std::vector<std::string> known{"hub", "gate"};
    route_settings_t settings{own, known, std::nullopt};
    std::string printed;

    std::string reroute(std::string list, std::string_view route = "", std::size_t size = 512) {
        ::testing::internal::CaptureStdout();
        reroute_list(&list, size, route, settings);
        printed = ::testing::internal::GetCapturedStdout();
        return list;
    }

    std::pair<std::string, std::string> route(std::string to, std::string cc,
                                              std::optional<std::string> via) {
        route_addresses(&to, &cc, via, settings);
        return {to, cc};
    }
};

struct reroute_row_t {
    std::string list;
    std::string route;
    std::string expected;
};

TEST_F(RouteTest, Rerouting) {
    const std::vector<reroute_row_t> rows = {
        // Paths that stay the same keep their text as written.
        {"bob", "", "bob"},
        {"x!y!joe", "", "x!y!joe"},
        {"joe@y.example (Joe)", "", "joe@y.example (Joe)"},
        // A known host drops everything left of it; a rewritten address keeps its name.
        {"a!hub!b!joe", "", "hub!b!joe"},
        {"Joe <a!hub!b!joe>", "", "hub!b!joe (Joe)"},
        {"joe%b@hub", "", "joe%b@hub"},
        {"a!HUB!joe", "", "HUB!joe"},
        // The known host nearest the user wins.
        {"gate!x!hub!joe", "", "hub!joe"},
        // One of our own hosts ends the path before it.
        {"x!home!y!joe", "", "y!joe"},
        {"joe@HOME", "", "joe"},
        // A loop in the path collapses.
        {"a!b!c!b!joe", "", "a!b!joe"},
        // Every address on its own; separators come out as ", ".
        {"a!hub!joe,bob  ,(Ann) a!b!ann", "", "hub!joe, bob, (Ann) a!b!ann"},
        {"", "", ""},
        // A route goes in front of every address, and is shortened the same way.
        {"bob", "r", "r!bob"},
        {"joe@x", "r", "r!x!joe"},
        {"Joe <joe@x>, ann", "r1!r2", "r1!r2!x!joe (Joe), r1!r2!ann"},
        {"joe", "r1!hub!r2", "hub!r2!joe"},
        {"joe", "home!r", "r!joe"},
        {"joe@hub", "r", "joe@hub"},
    };
    for (const reroute_row_t& row : rows)
        EXPECT_EQ(reroute(row.list, row.route), row.expected) << row.list << " via " << row.route;
}

TEST_F(RouteTest, DomainRoute) {
    const std::string path = "a!foo.UUCP!b!joe";
    EXPECT_EQ(reroute(path), path);
    settings.domain_route = "";
    EXPECT_EQ(reroute(path), "foo.UUCP!b!joe");
    settings.domain_route = "smart";
    EXPECT_EQ(reroute(path), "smart!foo.UUCP!b!joe");
    EXPECT_EQ(reroute("a!fuucp!joe"), "a!fuucp!joe");
}

TEST_F(RouteTest, TruncatedAtWholeAddresses) {
    EXPECT_EQ(reroute("a!hub!joe, bob, carl, dave", "", 15), "hub!joe, bob");
    EXPECT_EQ(printed, "Warning: address list truncated!\nLost addresses: carl, dave\n");
    EXPECT_EQ(reroute("a!hub!joe, bob", "", 12), "hub!joe, bob");
    EXPECT_EQ(printed, "");
    EXPECT_EQ(reroute("Joe <a!hub!joe>, bob", "", 5), "");
    EXPECT_EQ(printed, "Warning: address list truncated!\nLost addresses: hub!joe (Joe), bob\n");
}

TEST_F(RouteTest, MalformedTailIsKept) {
    EXPECT_EQ(reroute("a!hub!joe, Ann <ann, bob"), "hub!joe, Ann <ann, bob");
    EXPECT_EQ(printed, "Warning! Malformed address: \"Ann <ann, bob\"\n");
}

TEST_F(RouteTest, RouteAddresses) {
    using lists_t = std::pair<std::string, std::string>;
    // No route: nothing changes, not even the separators.
    EXPECT_EQ(route("a!hub!joe ,x", "y", std::nullopt), lists_t("a!hub!joe ,x", "y"));
    EXPECT_EQ(route("joe@x", "a!hub!ann", "r"), lists_t("r!x!joe", "hub!ann"));
    // An empty route: the others go the way of the first recipient.
    EXPECT_EQ(route("a!b!joe, bob", "carl@x", ""), lists_t("a!b!joe, a!b!bob", "a!b!x!carl"));
    EXPECT_EQ(route("x!hub!y!joe", "", ""), lists_t("hub!y!joe", ""));
    EXPECT_EQ(route("Joe <x!hub!joe>, bob", "", ""), lists_t("hub!joe (Joe), hub!bob", ""));
    EXPECT_EQ(route("joe, x!bob", "ann", ""), lists_t("joe, x!bob", "ann"));
    EXPECT_EQ(route("", "a!hub!ann", ""), lists_t("", "hub!ann"));
    EXPECT_EQ(route(" ,a!b!joe,bob", "", ""), lists_t("a!b!joe, a!b!bob", ""));
}

TEST(RouteSettings, ReadsTheVariables) {
    settings_state_t saved = settings_state;
    settings_state.known_hosts = {"hub"};
    settings_state.own_hosts = {"home"};
    std::string to = "a!hub!joe, home!bob", cc;
    route_addresses(&to, &cc, std::string("r"));
    EXPECT_EQ(to, "hub!joe, bob");
    settings_state = saved;
}

}  // namespace
}  // namespace pelm
