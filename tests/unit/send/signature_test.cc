#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "send/signature.h"
#include "settings/settings.h"

namespace pelm {
namespace {

struct match_row {
    const char* list1;
    const char* list2;
    int result;
    const char* unmatched;  // out for a result of 0
};

TEST(CompareAddrLists, Table) {
    core_state.login_name = "user";
    settings_state.own_hosts = {"myhost", "Other"};
    const std::vector<match_row> rows = {
        // Plain patterns: the whole address in bang form, any case.
        {"bob", "bob", 1, ""},
        {"bob, carl", "bob", 0, "carl"},
        {"bob carl", "carl, bob", 1, ""},
        {"BOB@Host", "bob@host", 1, ""},
        {"bob@host", "bob@other", 0, "host!bob"},
        // One character covers every local address, never a path address.
        {"anyone", "x", 1, ""},
        {"a!anyone", "x", 0, "a!anyone"},
        {"anyone, u@h", "@", 0, "h!u"},
        // "*" is the login name at any host; "*name" that name.
        {"user, user@far.away, a!b!user", "*", 1, ""},
        {"bob@far", "*", 0, "far!bob"},
        {"bob, x!y!bob", "*bob", 1, ""},
        // Domains start at a label of the last host and end at a label boundary.
        {"u@cs.uni.edu, u@uni.edu", "@uni.edu", 1, ""},
        {"u@uni.edu.org", "@..uni.edu", 1, ""},
        {"u@xuni.edu", "@uni.edu", 0, "xuni.edu!u"},
        {"uni.edu!relay!u", "@uni.edu", 0, "uni.edu!relay!u"},
        {"u@h", "@.", 0, "h!u"},
        // "!host": a local address when host is one of ours; any element of a path.
        {"bob", "!MYHOST", 1, ""},
        {"bob", "!nothost", 0, "bob"},
        {"a!via!u, via!u, u@via", "!via", 1, ""},
        {"a!vian!u", "!via", 0, "a!vian!u"},
        {"a!u", "!", 0, "a!u"},
        // No recipients at all: nothing fails to match.
        {"", "bob", 1, ""},
    };
    for (const match_row& r : rows) {
        std::string out = "untouched";
        EXPECT_EQ(compare_addr_lists(r.list1, r.list2, &out), r.result)
            << r.list1 << " against " << r.list2;
        EXPECT_EQ(out, r.result ? "untouched" : r.unmatched) << r.list1 << " against " << r.list2;
    }
    EXPECT_EQ(compare_addr_lists("bob", "carl", nullptr), 0);
}

TEST(WriteEscaped, EscapesAndTheEnd) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"a\\nb\\tc", "a\nb\tc\n"},
        {"\\\\x\\q", "\\xq\n"},
        {"end\\", "end\\\n"},  // a last backslash is kept, nothing read past the end
        {std::string("n\0ul", 4), std::string("n\0ul\n", 5)},
    };
    for (const auto& [text, want] : rows) {
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        write_escaped(text, f);
        std::rewind(f);
        std::string got;
        for (int c; (c = std::fgetc(f)) != EOF;) got += static_cast<char>(c);
        std::fclose(f);
        EXPECT_EQ(got, want) << text;
    }
}

}  // namespace
}  // namespace pelm
