// The copy pattern of the pipe command: its two forms, and which lines of a message it
// lets through.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dos/copy_pattern.h"

namespace pelm {
namespace {

// ---- Forms ----
TEST(CopyPatternTest, Forms) {
    struct row_t {
        std::string pattern;
        std::string start;
        std::optional<std::string> end;
    };
    const std::vector<row_t> rows = {
        {"#!", "#!", std::nullopt},
        {"/begin/,/end/", "begin", "end"},
        {"/begin/,end", "begin", "end"},
        {"/begin/,/end/tail", "begin", "end"},
        {"/begin/,", "begin", ""},
        {"//,/x/", "", "x"},
        {"/begin/", "/begin/", std::nullopt},   // no comma: the slashes belong to it
        {"/begin/x,/end/", "/begin/x,/end/", std::nullopt},
        {"/a", "/a", std::nullopt},
        {"/", "/", std::nullopt},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE("pattern \"" + row.pattern + "\"");
        std::optional<copy_pattern_t> p = parse_copy_pattern(row.pattern);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->start, row.start);
        EXPECT_EQ(p->end, row.end);
    }
    EXPECT_FALSE(parse_copy_pattern("").has_value());
}

// The lines of one message that the pattern lets through.
std::vector<std::string> taken(const std::string& pattern, const std::vector<std::string>& lines) {
    copy_pattern_filter_t filter(*parse_copy_pattern(pattern));
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (filter.take(line)) out.push_back(line);
    return out;
}

// ---- Which lines go through ----
TEST(CopyPatternTest, StartAndEnd) {
    const std::vector<std::string> msg = {"Subject: x\n", "\n", "before\n", "begin 1\n",
                                          "\n",           "end 1\n", "after\n", "end 2\n"};
    // A start text alone: from the first matching line to the end, empty lines included.
    EXPECT_EQ(taken("begin", msg),
              (std::vector<std::string>{"begin 1\n", "\n", "end 1\n", "after\n", "end 2\n"}));
    // A range ends with the first line beginning with the end text.
    EXPECT_EQ(taken("/begin/,/end/", msg),
              (std::vector<std::string>{"begin 1\n", "\n", "end 1\n"}));
    // The opening line is tested against the end text too.
    EXPECT_EQ(taken("/begin/,/begin/", msg), (std::vector<std::string>{"begin 1\n"}));
    // Matching is at the start of the line, case counts.
    EXPECT_EQ(taken("egin", msg), (std::vector<std::string>{}));
    EXPECT_EQ(taken("Begin", msg), (std::vector<std::string>{}));
    EXPECT_EQ(taken("Subject", msg).size(), msg.size());
}

TEST(CopyPatternTest, EmptyLinesAreNeverTheStart) {
    // Before the start, LF and CR LF lines are passed over, even by a start text that
    // would match them.
    EXPECT_EQ(taken("/\r/,/x/", {"\r\n", "\n", "x\n"}), (std::vector<std::string>{}));
    EXPECT_EQ(taken("\n", {"\n", "a\n"}), (std::vector<std::string>{}));
}

TEST(CopyPatternTest, BytesAsTheyAre) {
    const std::string nul_line("#!\0sh\r\n", 7);
    const std::string long_line(100000, 'x');
    EXPECT_EQ(taken("#!", {"a\n", nul_line, long_line}),
              (std::vector<std::string>{nul_line, long_line}));
    EXPECT_EQ(taken(std::string("a\0b", 3), {"a\n", std::string("a\0bc\n", 5)}),
              (std::vector<std::string>{std::string("a\0bc\n", 5)}));
}

}  // namespace
}  // namespace pelm
