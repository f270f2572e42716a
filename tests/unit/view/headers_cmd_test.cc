#include "view/headers_cmd.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "core/core.h"
#include "folder/folder_state.h"
#include "platform/signals.h"
#include "settings/settings.h"
#include "support/working_copy.h"

namespace pelm {
namespace {

class HeadersCmdTest : public working_copy_test {
protected:
    void SetUp() override {
        // The base SetUp resets settings_state, so the format and screen size must be set after
        // it.
        working_copy_test::SetUp();
        headers_state = {};
        std::vector<std::string> messages;
        for (int i = 1; i <= 6; ++i) messages.push_back(message("Subject: s" + std::to_string(i) + "\n"));
        load(messages);
        settings_state.hdr_format = "%s";
        settings_state.screen = 4;
    }

    int run(argv_t argv) {
        ::testing::internal::CaptureStdout();
        int r = headers_cmd(static_cast<int>(argv.size()), argv, &list);
        printed = ::testing::internal::GetCapturedStdout();
        return r;
    }

    msg_list_t list;
    std::string printed;
};

TEST_F(HeadersCmdTest, AnInterruptEndsTheListingAfterItsLine) {
    platform::signals_install(&core_state.glob_flags, IGN_SIGS);
    (void)platform::take_signal();
    // The handler must be in place by now, since SIGINT's default action would end the test
    // process.
    std::raise(SIGINT);
    EXPECT_EQ(run({"H"}), 0);
    EXPECT_EQ(printed, "   1 >N  s1\n");
    EXPECT_EQ(list.count(), 1u);
    EXPECT_TRUE(core_state.glob_flags & WAS_INTR);
    // The next listing is not cut short by the old interrupt.
    EXPECT_EQ(run({"H"}), 0);
    EXPECT_EQ(printed, "   1 >N  s1\n   2  N  s2\n   3  N  s3\n   4  N  s4\n");
}

TEST_F(HeadersCmdTest, LastScreenRemembersTheListing) {
    EXPECT_EQ(run({"z", "3"}), 0);
    // Moved back so that a full screen fits; the end reached, nothing left over.
    EXPECT_EQ(headers_state.hdr_start, 2);
    EXPECT_EQ(headers_state.last_screen, (std::vector<int>{2, 3, 4, 5}));
    settings_state.screen = 8;
    EXPECT_EQ(run({"H", "+"}), 0);
    // Six messages leave two slots of the eight-line screen over; they hold 7, which is no index
    // of a loaded message.
    EXPECT_EQ(headers_state.last_screen, (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 7}));
    EXPECT_EQ(headers_state.last_screen_size, 8);
}

TEST_F(HeadersCmdTest, PipesLeaveTheListAndPrintNothing) {
    core_state.glob_flags |= DO_PIPE;
    EXPECT_EQ(run({"headers", ":a"}), 0);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(list.count(), 6u);
    folder_state.msg[1].m_flags |= DELETE;
    core_state.glob_flags |= IS_PIPE;
    // The list still holds six messages from the run above, so a count of 1 shows that old entries
    // do not survive.
    EXPECT_EQ(run({":d"}), 0);
    EXPECT_EQ(list.count(), 1u);
    EXPECT_TRUE(list.test(1));
}

}  // namespace
}  // namespace pelm
