#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "folder/reply_to.h"

namespace pelm {
namespace {

// A message as reply_to sees it: headers by lower-case name and a separator line.
class ReplyToTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> headers;
    std::optional<std::string> from_line = "From a!b!carol Mon Jan  1 10:00:00 1990\n";
    std::vector<std::string> hosts{"home"};
    reply_settings_t settings;

    void SetUp() override { settings.me = {"joe", {}, hosts}; }

    std::string reply(bool all = false) {
        reply_message_t m;
        m.header = [this](std::string_view name) -> std::optional<std::string> {
            auto it = headers.find(std::string(name));
            if (it == headers.end() || it->second.empty()) return std::nullopt;
            return it->second;
        };
        m.from_line = [this] { return from_line; };
        ::testing::internal::CaptureStdout();
        std::string r = reply_to(m, all, settings, &cut);
        printed = ::testing::internal::GetCapturedStdout();
        return r;
    }

    std::string printed;
    bool cut = false;  // reply_to left addresses out
};

// ---- Which header answers ----

TEST_F(ReplyToTest, ReplyToBeatsFromBeatsReturnPath) {
    headers = {{"reply-to", "list@x"}, {"from", "Joe <joe@y>"}, {"return-path", "<r@z>"}};
    EXPECT_EQ(reply(), "list@x");
    headers.erase("reply-to");
    EXPECT_EQ(reply(), "Joe <joe@y>");
    headers.erase("from");
    EXPECT_EQ(reply(), "r@z");
}

TEST_F(ReplyToTest, EnvelopeSenderWhenNoHeaderNamesOne) {
    EXPECT_EQ(reply(), "a!b!carol");
    from_line = "From <c@host> Mon Jan  1 10:00:00 1990\n";
    EXPECT_EQ(reply(), "c@host");
    from_line = std::nullopt;
    EXPECT_EQ(reply(), "");
    from_line = "Subject: not a separator\n";
    EXPECT_EQ(reply(), "");
}

// ---- Names found elsewhere for a bare sender ----

TEST_F(ReplyToTest, ReturnPathTakesTheNameOfSenderOrName) {
    headers = {{"return-path", "<bob@x>"}, {"sender", "Bob B <bob@x>"}};
    EXPECT_EQ(reply(), "Bob B <bob@x>");
    headers = {{"return-path", "<bob@x>"}, {"name", "Smith, Bob"}};
    EXPECT_EQ(reply(), "\"Smith, Bob\" <bob@x>");
    headers = {{"return-path", "<>"}, {"name", "Mailer Daemon"}};
    EXPECT_EQ(reply(), "");
}

TEST_F(ReplyToTest, EnvelopeSenderTakesResentFromFirst) {
    settings.reply_to_hdr = "from_";
    headers = {{"from", "Carol C <carol@x>"}};
    EXPECT_EQ(reply(), "Carol C <a!b!carol>");
    headers["resent-from"] = "(Resender) r@x";
    EXPECT_EQ(reply(), "Resender <a!b!carol>");
}

// ---- reply_to_hdr ----

TEST_F(ReplyToTest, ReplyToHdrNamesHeadersInOrder) {
    headers = {{"x-reply", "xr@x"}, {"from", "f@x"}, {"reply-to", "rt@x"}};
    settings.reply_to_hdr = "X-Missing, X-Reply:from";
    EXPECT_EQ(reply(), "xr@x");
    settings.reply_to_hdr = "";
    EXPECT_EQ(reply(), "a!b!carol");
}

TEST_F(ReplyToTest, ReplyToHdrWithoutMatchWarnsAndFallsBack) {
    headers = {{"from", "f@x"}, {"reply-to", "rt@x"}};
    settings.reply_to_hdr = "x-none";
    EXPECT_EQ(reply(), "rt@x");
    EXPECT_EQ(printed, "Warning: message contains no `reply_to_hdr' headers.\n");
}

// ---- Cleaning: files, the user's own addresses, all mode ----

TEST_F(ReplyToTest, FileAndPipeRecipientsAreDropped) {
    headers = {{"reply-to", "|cmd, /tmp/x, +folder, c:/dos, ~/f, bob"}};
    EXPECT_EQ(reply(), "bob");
    headers = {{"reply-to", "|cmd"}};
    EXPECT_EQ(reply(), "");
}

TEST_F(ReplyToTest, OwnMessageGoesBackToTheUser) {
    headers = {{"from", "Joe Q <joe@home>"}};
    EXPECT_EQ(reply(), "Joe Q <joe@home>");
    headers = {{"from", "joe"}};
    EXPECT_EQ(reply(), "joe");
}

TEST_F(ReplyToTest, AllModeAddsRecipientsWithoutTheUser) {
    headers = {{"from", "bob@x"}, {"to", "joe, ann@y"}, {"resent-to", "rt@z"},
               {"apparently-to", "at@z"}, {"resent-from", "rf@z"}, {"cc", "notcc@z"}};
    EXPECT_EQ(reply(true), "bob@x, rt@z, ann@y, at@z, rf@z");
    settings.metoo = true;
    EXPECT_EQ(reply(true), "bob@x, rt@z, joe, ann@y, at@z, rf@z");
    EXPECT_EQ(reply(false), "bob@x");
}

TEST_F(ReplyToTest, AllModeStaysWithinItsRoomAtWholeAddresses) {
    std::string many;
    for (int i = 0; i < 80; ++i) many += "user" + std::to_string(100 + i) + "@x, ";
    headers = {{"from", "bob@x"}, {"to", many}, {"apparently-to", "late@z"}};
    std::string r = reply(true);
    // "bob@x" and 45 addresses of 9 characters with ", " make 500; a 46th would pass 510.
    EXPECT_EQ(r.size(), 500u);
    EXPECT_EQ(r.substr(r.size() - 11), ", user144@x");
    EXPECT_TRUE(cut);
    EXPECT_EQ(reply(false), "bob@x");
    EXPECT_FALSE(cut);
}

// ---- An address too long for the room ----

TEST_F(ReplyToTest, AnAddressWhoseNameMakesItTooLongKeepsItsAddress) {
    std::string name(600, 'N');
    headers = {{"from", name + " <long@example.com>"}};
    EXPECT_EQ(reply(), "long@example.com");
    EXPECT_FALSE(cut);
    headers = {{"reply-to", "ann@x, " + name + " <long@example.com>, bob@y"}};
    EXPECT_EQ(reply(), "ann@x, long@example.com, bob@y");
    // An address that is too long by itself answers no one.
    headers = {{"from", std::string(600, 'a') + "@x"}};
    EXPECT_EQ(reply(), "");
    EXPECT_TRUE(cut);
}

}  // namespace
}  // namespace pelm
