#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "folder/folder_state.h"
#include "folder/summary.h"
#include "settings/settings.h"
#include "support/working_copy.h"
#include "text/text.h"

namespace pelm {
namespace {

class SummaryTest : public working_copy_test {
protected:
    // The formatted part of message n's summary, its fixed prefix dropped.
    std::string part(int n, const std::string& fmt, int mode = 1) {
        std::string line = format_hdr(n, fmt, mode);
        EXPECT_GE(line.size(), 7u);
        return line.size() > 9 ? line.substr(9) : "";
    }
};

// ---- The default line and the fixed prefix ----

TEST_F(SummaryTest, DefaultLine) {
    load({message("From: Alice Smith <alice@wonder.land>\nSubject: one\n"),
          message("From: bob\nSubject: two\n")});
    folder_state.current_msg = 1;
    EXPECT_EQ(hdr_line(0), "   1  N  Alice Smith <alice@wonder Jan  1, (6/101) \"one\"");
    EXPECT_EQ(hdr_line(1), "   2 >N  bob                       Jan  1, (6/73) \"two\"");
}

TEST_F(SummaryTest, StateAndReplyLetters) {
    load({message("From: a\n")});
    const std::vector<std::pair<std::uint32_t, std::string>> rows = {
        {DELETE | PRESERVE | SAVED, "   1 >* "},
        {PRESERVE | SAVED | UNREAD, "   1 >P "},
        {SAVED | PRINTED, "   1 >S "},
        {OLD | UNREAD | PRINTED, "   1 >U "},
        {PRINTED | FORWARD | UNREAD, "   1 >p "},
        {FORWARD | UNREAD, "   1 >f "},
        {UNREAD, "   1 >N "},
        {OLD, "   1 >  "},
        {UNREAD | REPLIED, "   1 >Nr"},
        {REPLIED, "   1 > r"},
    };
    for (const auto& [flags, prefix] : rows) {
        folder_state.msg[0].m_flags = flags;
        EXPECT_EQ(format_hdr(0, "x", 1), prefix + " x") << flags;
    }
    folder_state.current_msg = -1;
    EXPECT_EQ(format_hdr(0, "x", 1), "   1   r x");
}

// ---- Directives, justification, width and precision ----

TEST_F(SummaryTest, Directives) {
    load({message("From: Alice Smith <alice@wonder.land>\nTo: Bob <bob@x>\n"
                  "Subject: Hello world\nX-Mailer: Foo 1.0\nMessage-Id: <id@x>\n"),
          message("From: a!b!c!user\n")});
    const std::vector<std::pair<std::string, std::string>> rows = {
        // No '-' left-justifies and cuts to the width; '-' right-justifies.
        {"%10f|", "Alice Smit|"},
        {"%-10f|", "Alice Smit|"},
        {"%-35f|", "    Alice Smith <alice@wonder.land>|"},
        {"%.5s|", "Hello|"},
        {"%-15s|", "    Hello world|"},
        {"%15.5s|", "Hello          |"},
        {"%.s|", "|"},
        {"%n|%a|", "Alice Smith|alice@wonder.land|"},
        {"%t|%i|", "Bob <bob@x>|<id@x>|"},
        {"(%l/%c) %-4l|", "(9/162)    9|"},
        {"%D %W %M %N %Y %y %T", "Mon Mon Jan 1 1990 90 10:00am"},
        {"%d", "Jan  1, 10:00am"},
        {"%?x-mailer?|%?X-None?|", "Foo 1.0||"},
        {"[%?x-mailer", "[Foo 1.0"},
        {"%%|%5%|%q|", "%|%    ||"},
        // Escapes: newline resets the column to 1, tabs stop at multiples of 8.
        {"a\\tb", "a      b"},
        {"x\\ny\\tz", "x\ny      z"},
        {"\\%s\\", "%s"},
        {"%s   \t", "Hello world"},
        {"%s\\n", "Hello world\n"},
    };
    for (const auto& [fmt, expected] : rows) EXPECT_EQ(part(0, fmt), expected) << fmt;
}

TEST_F(SummaryTest, AddressFieldsDropLeadingHosts) {
    load({message("From: a!b!c!user\n")});
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"%8f|", "c!user  |"},
        {"%-8f|", "  c!user|"},
        {"%11f|", "a!b!c!user |"},
        {"%.4f|", "a!b!|"},
        {"%8.6f|", "user    |"},
        {"%5n|%5a|", "user |user |"},
        // The subject and recipients are not address fields.
        {"%3t|", "   |"},
    };
    for (const auto& [fmt, expected] : rows) EXPECT_EQ(part(0, fmt), expected) << fmt;
}

// ---- The user's own mail ----

TEST_F(SummaryTest, MailFromTheUserShowsItsRecipient) {
    settings_state.own_hosts = {"home"};
    load({message("From: joe\nTo: Bob Jones <bob@x>\n"),
          message("From: Joe Q <joe@home>\nTo: a!b!c!bob\n"),
          message("From: joey@x\nTo: bob\n"),
          message("From: joe\n")});
    EXPECT_EQ(part(0, "%f|%n|%a|"), "TO: Bob Jones|TO: Bob Jones|TO: bob@x|");
    EXPECT_EQ(part(0, "%f|", 0), "joe|");
    EXPECT_EQ(part(1, "%f|%8f|%-8a|"), "TO: a!b!c!bob|TO: bob | TO: bob|");
    EXPECT_EQ(part(2, "%f"), "joey@x");
    EXPECT_EQ(part(3, "%f|%n|"), "TO: |TO: |");
}

// ---- Senders without a From header ----

TEST_F(SummaryTest, SenderFromOtherHeadersOrTheSeparator) {
    load({message("Subject: s\n", "a!b!carol"),
          message("Return-Path: <bob@x>\nSender: Bob B <bob@x>\n"),
          message("Subject: s\n", "<broken"),
          message("Reply-To: list@x\n")});
    EXPECT_EQ(part(0, "%f"), "a!b!carol");
    EXPECT_EQ(part(1, "%f|%n|%a"), "Bob B <bob@x>|Bob B|bob@x");
    EXPECT_EQ(part(2, "%f"), "unknown");
    EXPECT_EQ(part(3, "%f"), "list@x");
}

TEST_F(SummaryTest, DateReceivedChoosesTheSeparatorDate) {
    load({message("From: a\n")});
    folder_state.msg[0].m_date_recv = parse_date("Tue, 2 Jan 1990 13:05:00 -0800", 0, 0).value();
    EXPECT_EQ(part(0, "%d"), "Jan  1, 10:00am");
    core_state.glob_flags |= DATE_RECV | MIL_TIME;
    EXPECT_EQ(part(0, "%d %W"), "Jan  2, 13:05 Tue");
}

// ---- Hostile formats and headers ----

TEST_F(SummaryTest, AnyFormatStaysWithinTheLine) {
    load({message("From: a!b!c!user\nSubject: s\nX-Mailer: m\n")});
    const std::vector<std::string> formats = {
        "%", "abc%", "%-", "%.", "%5", "%-5.", "%?", "%??", "%?x-mailer", "\\",
        "%1000f", "%-1000f", "%1000.1000s", "%-1000s|%-1000s", "%99999999999999999999999f",
        "%.99999999999999999999s", "%1000?x-mailer?", std::string(300, 'x'),
        "\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t",
        std::string("%s\0%s", 5),
    };
    for (const std::string& fmt : formats) {
        std::string line = format_hdr(0, fmt, 1);
        EXPECT_LE(line.size(), SUMMARY_MAX) << fmt;
        EXPECT_EQ(line.substr(0, 7), "   1 >N") << fmt;
    }
    EXPECT_EQ(format_hdr(0, "%", 1), "   1 >N");
    EXPECT_EQ(format_hdr(0, "%-5", 1), "   1 >N");
    EXPECT_EQ(format_hdr(0, std::string(300, 'x'), 1), "   1 >N  " + std::string(246, 'x'));
    EXPECT_EQ(format_hdr(0, "%1000f", 1), "   1 >N  a!b!c!user");
}

TEST_F(SummaryTest, HugeHeadersShortenIntoTheirFields) {
    std::string hops;
    for (int i = 0; i < 50000; ++i) hops += "h!";
    load({message("From: " + hops + "user\nSubject: " + std::string(100000, 's') + "\n"),
          message("From: a\nSubject: " + std::string("a\0b\rc", 5) + "\n")});
    // The value arrives cut to one line; the leading hosts go until it fits below 20.
    EXPECT_EQ(part(0, "%20f|"), "h!h!h!h!h!h!h!h!h!h |");
    EXPECT_EQ(part(0, "%s"), std::string(246, 's'));
    EXPECT_EQ(part(1, "<%s>"), std::string("<a\0b\rc>", 7));
}

// Cutting to the window's columns: a UTF-8 sequence counts as one column and is never
// split; shorter lines stay as they are.
TEST(CutToColumnsTest, Table) {
    struct row_t {
        std::string line;
        std::size_t columns;
        std::string want;
    };
    const std::vector<row_t> rows = {
        {"", 5, ""},
        {"abc", 5, "abc"},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcde"},
        {"abc", 0, ""},
        {"ab\xc3\xa9" "cd", 3, "ab\xc3\xa9"},
        {"ab\xc3\xa9" "cd", 2, "ab"},
        {"\xe2\x82\xac\xe2\x82\xac", 1, "\xe2\x82\xac"},
        {std::string("a\0b\0c", 5), 3, std::string("a\0b", 3)},
    };
    for (const row_t& row : rows) {
        std::string line = row.line;
        cut_to_columns(line, row.columns);
        EXPECT_EQ(line, row.want) << row.line << " / " << row.columns;
    }
}

}  // namespace
}  // namespace pelm
