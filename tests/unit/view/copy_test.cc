// The message copier on what only a file shows: the renewed Status header and where it
// sits, lines far longer than a line buffer, indenting with the pre and post lines,
// forwarding, the top budget, and write errors.
#include "folder/copy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cmd/cmd.h"
#include "core/core.h"
#include "folder/folder_state.h"
#include "settings/settings.h"
#include "support/working_copy.h"
#include "view/view.h"

namespace pelm {
namespace {

const std::string SEP = "From bob Mon Jan  1 10:00:00 1990\n";

class CopyTest : public working_copy_test {
protected:
    // Copies message n with the flags into a file; *result gets copy_msg's result.
    std::string copy(int n, std::uint32_t flags, int* result = nullptr) {
        std::FILE* f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        ::testing::internal::CaptureStdout();
        int r = copy_msg(n, f, flags);
        printed = ::testing::internal::GetCapturedStdout();
        if (result) *result = r;
        std::string out;
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
        std::fclose(f);
        return out;
    }
    void set(const std::string& name, const std::string& value) {
        ASSERT_EQ(set_var(name, value), 1);
    }
    std::string printed;
};

// ---- The Status header ----

TEST_F(CopyTest, StatusLetters) {
    const std::vector<std::pair<std::uint32_t, std::string>> rows = {
        {0, "Status: OR\r\n"},
        {UNREAD, "Status: O\r\n"},
        {PRESERVE | OLD, "Status: O\r\n"},
        {SAVED | REPLIED | PRINTED | FORWARD | DELETE, "Status: ORSrpf\r\n"},
        {UNREAD | FORWARD | SAVED, "Status: OSf\r\n"},
    };
    for (const auto& [flags, line] : rows) EXPECT_EQ(status_header(flags), line) << flags;
}

TEST_F(CopyTest, UpdateStatusWritesOneFreshStatusBeforeTheEmptyLine) {
    load({SEP + "Status: RO\nSubject: s\nStatus: N\nReceived: r\n\r\nbody\nStatus: body text\n"});
    ASSERT_EQ(set_var("squeeze", ""), 1);
    ASSERT_EQ(cmd_line("ignore received"), 0);
    folder_state.msg[0].m_flags = OLD | REPLIED;
    int r = 0;
    // Ignoring and squeezing do not apply: a write-back keeps every other header.
    EXPECT_EQ(copy(0, UPDATE_STATUS, &r),
              SEP + "Subject: s\nReceived: r\nStatus: ORr\r\n\nbody\nStatus: body text\n");
    EXPECT_EQ(r, 7);
}

// What a write-back gives must read back as this one message wherever it lands in a
// folder: its header block ended by an empty line, its text by a line end.
TEST_F(CopyTest, UpdateStatusEndsTheHeaderAndTheText) {
    load({SEP + "Status: O\nSubject: s\n"});
    folder_state.msg[0].m_flags = SAVED;
    EXPECT_EQ(copy(0, UPDATE_STATUS), SEP + "Subject: s\nStatus: ORS\r\n\n");
    // A last header without a line end keeps its text: the Status line goes below it.
    load({SEP + "Subject: s"});
    folder_state.msg[0].m_flags = SAVED;
    EXPECT_EQ(copy(0, UPDATE_STATUS), SEP + "Subject: s\nStatus: ORS\r\n\n");
    load({SEP + "Subject: s\n\nlast line"});
    folder_state.msg[0].m_flags = SAVED;
    EXPECT_EQ(copy(0, UPDATE_STATUS), SEP + "Subject: s\nStatus: ORS\r\n\nlast line\n");
    // Only a renewing copy adds it: a display shows the text as it is.
    EXPECT_EQ(copy(0, NO_IGNORE), SEP + "Subject: s\n\nlast line");
    // A line of blanks and tabs ends the header block, as the loader has it.
    load({SEP + "Subject: s\n \t\r\nStatus: body\n"});
    EXPECT_EQ(copy(0, UPDATE_STATUS), SEP + "Subject: s\nStatus: O\r\n\nStatus: body\n");
    EXPECT_EQ(copy(0, NO_HEADER), "Status: body\n");
}

TEST_F(CopyTest, ForwardDropsOnlyStatus) {
    load({SEP + "Received: r\nStatus: RO\n  folded status\nSubject: s\n\nbody\n"});
    ASSERT_EQ(cmd_line("ignore received"), 0);
    EXPECT_EQ(copy(0, std::uint32_t{FORWARD} | NO_IGNORE), SEP + "Received: r\nSubject: s\n\nbody\n");
}

// ---- Long lines: a line is one line however many buffers it takes ----

TEST_F(CopyTest, LongLinesSurviveWholeAndKeepTheirPlace) {
    const std::string long_value(100 * 1024, 'h');
    const std::string long_body(100 * 1024 + 7, 'b');
    const std::string edge(MAXLINELEN, 'e');  // its newline falls into a piece of its own
    const std::string headers =
        "X-Long: " + long_value + "\nReceived: " + long_value + "\n\tfolded\nSubject: s\n";
    const std::string body = edge + "\n\n" + long_body + "\n" + edge + "\n";
    load({SEP + headers + "\n" + body + "\n"});
    ASSERT_EQ(cmd_line("ignore received"), 0);
    ASSERT_EQ(set_var("squeeze", ""), 1);
    int r = 0;
    EXPECT_EQ(copy(0, 0, &r),
              SEP + "X-Long: " + long_value + "\nSubject: s\n\n" + body + "\n");
    EXPECT_EQ(r, 9);
    EXPECT_EQ(copy(0, NO_HEADER), body);
    EXPECT_EQ(copy(0, NO_IGNORE), SEP + headers + "\n" + body + "\n");
    set("indent_str", "| ");
    EXPECT_EQ(copy(0, NO_HEADER | INDENT),
              "| " + edge + "\n| \n| " + long_body + "\n| " + edge + "\n");
}

TEST_F(CopyTest, NulAndCarriageReturnsAreCopied) {
    const std::string body("a\0b\r\n\r\nc\r\rd\n", 13);
    load({SEP + "Subject: s\r\n\r\n" + body});
    EXPECT_EQ(copy(0, 0), SEP + "Subject: s\r\n\r\n" + body);
}

// The body past the headers goes out in blocks; an empty indent takes the line-by-line
// way over the same bytes, so both must agree on every byte and on the line count. The
// messages sit next to each other: a block must stop at its message's end.
TEST_F(CopyTest, BlockCopyOfTheBodyMatchesLineByLine) {
    const std::string long_line(100 * 1024, 'x');
    const std::string nul("a\0b", 3);
    const std::vector<std::string> messages = {
        SEP + "Subject: crlf\r\nStatus: O\r\n\r\nbody\r\n" + nul + "\r\n\r\n" + long_line +
            "\r\n" + nul + " last line without newline",
        SEP + "Subject: ends empty\n\nbody\n" + long_line + "\n\n",
        SEP + "Subject: ends with CR LF\n\nbody\n\r\n",
        SEP + "Subject: CR line over blocks\n\nbody\n\r" + long_line + long_line,
        SEP + "Subject: one long line\n\n" + long_line + long_line + "\n",
        SEP + "Subject: no body\n\n",
        SEP + "Subject: no empty line\n",
        SEP + "Subject: " + long_line + "\n\n" + nul + "\n",
    };
    load(messages);
    set("indent_str", "");
    const std::vector<std::uint32_t> flag_rows = {
        0, NO_HEADER, NO_IGNORE, std::uint32_t{NO_IGNORE} | NO_HEADER, UPDATE_STATUS,
        std::uint32_t{UPDATE_STATUS} | NO_HEADER, std::uint32_t{FORWARD} | NO_IGNORE,
    };
    for (int n = 0; n < static_cast<int>(messages.size()); ++n) {
        for (std::uint32_t flags : flag_rows) {
            int blocks = 0, by_line = 0;
            std::string got = copy(n, flags, &blocks);
            EXPECT_EQ(got, copy(n, flags | INDENT, &by_line)) << n << " " << flags;
            EXPECT_EQ(blocks, by_line) << n << " " << flags;
        }
    }
    // And what both give, for the message whose last line has no newline.
    EXPECT_EQ(copy(0, NO_IGNORE), messages[0]);
    EXPECT_EQ(copy(1, NO_HEADER), "body\n" + long_line + "\n");
}

// ---- Indenting ----

TEST_F(CopyTest, IndentWithPreAndPostLines) {
    load({SEP + "Subject: hello\n\nline\n\n"});
    EXPECT_EQ(copy(0, INDENT | NO_HEADER), "> line\n");
    set("indent_str", "");
    set("pre_indent_str", "In %s:");
    set("post_indent_str", "end of %s");
    EXPECT_EQ(copy(0, INDENT | NO_HEADER), "In hello:\nline\nend of hello\n");
    set("post_indent_str", "");
    EXPECT_EQ(copy(0, INDENT | NO_HEADER), "In hello:\nline\n");
}

// ---- Ignoring and the top budget ----

TEST_F(CopyTest, AlwaysignoreOverridesNoIgnore) {
    load({SEP + "Received: r\n\tmore\nSubject: s\n\nbody\n"});
    ASSERT_EQ(cmd_line("ignore RECEIVED"), 0);
    EXPECT_EQ(copy(0, NO_IGNORE), SEP + "Received: r\n\tmore\nSubject: s\n\nbody\n");
    set("alwaysignore", "");
    EXPECT_EQ(copy(0, NO_IGNORE), SEP + "Subject: s\n\nbody\n");
}

TEST_F(CopyTest, TopShowsOneLineFewerThanToplines) {
    load({SEP + "Subject: s\n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n22\n23\n24\n25\n"});
    set("toplines", "3");
    EXPECT_EQ(copy(0, TOP_ONLY | NO_HEADER), "1\n2\n");
    set("toplines", "0");
    EXPECT_EQ(copy(0, TOP_ONLY | NO_HEADER), "");
    ASSERT_EQ(cmd_line("unset toplines"), 0);
    settings_state.crt = 24;
    std::string want;
    for (int i = 1; i <= 23; ++i) want += std::to_string(i) + "\n";
    EXPECT_EQ(copy(0, TOP_ONLY | NO_HEADER), want);
}

// ---- Failures ----

TEST_F(CopyTest, WriteErrorIsMinusOne) {
    load({SEP + "Subject: s\n\nbody\n"});
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(copy_msg(0, full, 0), -1);
    std::fclose(full);
}

}  // namespace
}  // namespace pelm
