// The line tests of the loose reading: its separator form, the list-archive sender, header
// lines and the blank lines passed over before the first message.
#include "folder/loose.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pelm {
namespace {

TEST(Loose, SeparatorFormAndSender) {
    const struct {
        const char* line;
        bool form;
        std::optional<std::string> archive_sender;
    } rows[] = {
        {"From A\n", true, std::nullopt},
        {"From  -\r\n", true, std::nullopt},
        {"From 1844347792267117879@xxx\n", true, std::nullopt},
        {"From alice at example.com  Wed Dec  1 08:26:40 2010\n", true, "alice@example.com"},
        {"From alice at example.com\n", true, "alice@example.com"},
        {"From alice@x at example.com\n", true, std::nullopt},
        {"From alice at\n", true, std::nullopt},
        {"From alice atlas\n", true, std::nullopt},
        {"From \n", false, std::nullopt},
        {"From   \t\n", false, std::nullopt},
        {"From:x\n", false, std::nullopt},
        {"from A\n", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(has_loose_form(row.line), row.form);
        EXPECT_EQ(list_archive_sender(row.line), row.archive_sender);
    }
}

TEST(Loose, HeaderLines) {
    const struct {
        std::string line;
        bool header;
    } rows[] = {
        {"Subject: x\n", true},   {"X-A:\n", true},       {"a:", true},
        {": x\n", false},         {"Sub ject: x\n", false}, {"Subject x\n", false},
        {"\n", false},            {"", false},            {" Subject: x\n", false},
        {std::string("X\0Y: z\n", 6), false},             {"From x\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(begins_header_line(row.line), row.header);
    }
}

TEST(Loose, BlankLines) {
    const struct {
        const char* line;
        bool blank;
    } rows[] = {
        {"\n", true},  {"\r\n", true}, {" \t \n", true}, {"   ", true},  {" \r\n", true},
        {"\r", false}, {" \r \n", false}, {"x\n", false}, {"\n\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(is_blanks_only(row.line), row.blank);
        EXPECT_EQ(is_bare_line_end(row.line), std::string(row.line) == "\n" || std::string(row.line) == "\r\n");
    }
}

}  // namespace
}  // namespace pelm
