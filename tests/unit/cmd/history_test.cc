#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd/history.h"

namespace pelm {
namespace {

// The line preparation of the history pass.
TEST(HistExpand, PreparesLinesForTheTokenizer) {
    struct row_t {
        const char* line;
        const char* out;
    };
    const std::vector<row_t> rows = {
        {"", ""},
        {"   echo   a\tb  ", "echo a b"},
        // separators become words of their own
        {"echo a;echo b", "echo a ; echo b"},
        {"pick -f bob|save +bob", "pick -f bob | save +bob"},
        // quoted or escaped separators stay inside their word
        {"echo 'a;b' \"c|d\" e\\;f", "echo 'a;b' \"c|d\" e\\;f"},
        {"echo 'a  b'", "echo 'a  b'"},
        // a message list straight after a command name is split off, at each command
        {"p3", "p 3"},
        {"d1-4", "d 1-4"},
        {"echo x; t2,5", "echo x ; t 2,5"},
        {"3p", "3p"},
        {"echo p3", "echo p3"},
        {"\\p3", "\\p3"},
        // an escaped "!" loses its backslash; other escapes stay
        {"echo \\!x \\$y", "echo !x \\$y"},
        {"echo \"a\\!b\"", "echo \"a!b\""},
        // an unclosed double quote keeps only the quote for the tokenizer to report
        {"echo \"abc", "echo \""},
        {"\\", "\\"},
    };
    for (const row_t& row : rows) {
        bool expanded = true;
        auto out = hist_expand(row.line, &expanded);
        ASSERT_TRUE(out.has_value()) << row.line;
        EXPECT_EQ(*out, row.out) << row.line;
        EXPECT_FALSE(expanded);
    }
}

TEST(HistExpand, RefusesLinesPastTheBuffer) {
    testing::internal::CaptureStdout();
    auto out = hist_expand(std::string(600, 'a'), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "argument list too long.\n");
    EXPECT_FALSE(out.has_value());
    EXPECT_TRUE(hist_expand(std::string(511, 'a'), nullptr).has_value());
}

}  // namespace
}  // namespace pelm
