// The working copy's numbered name.
#include "folder/folder_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "base/base.h"

namespace fs = std::filesystem;

namespace pelm {
namespace {

TEST(WorkingCopy, TakesTheNextFreeNumber) {
    fs::path dir = fs::temp_directory_path() / "pelm_working_copy";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "m_100.tmp") << "taken";
    std::ofstream(dir / "m_101.tmp") << "taken";
    core_state = {};
    ASSERT_TRUE(create_working_copy_in(dir.string(), 100));
    EXPECT_EQ(core_state.tempfile_name, dir.string() + "/m_102.tmp");
    EXPECT_TRUE(folder_state.tmpf);
    EXPECT_TRUE(fs::exists(dir / "m_102.tmp"));
    (void)folder_state.tmpf.close();
    EXPECT_FALSE(create_working_copy_in((dir / "missing").string(), 1));
    fs::remove_all(dir);
}

TEST(MsgLimit, ValuesOfTheVariable) {
    const std::pair<const char*, int> rows[] = {
        {"", MAXMSGS},          {"300", MAXMSGS},  {"500", MAXMSGS},
        {"501", 501},           {"2000", 2000},    {"0", NO_MSG_LIMIT},
        {"many", MAXMSGS},      {"2000x", MAXMSGS}, {"-2000", MAXMSGS},
        {"99999999999999999999", NO_MSG_LIMIT},
    };
    for (const auto& [value, limit] : rows) {
        SCOPED_TRACE(value);
        EXPECT_EQ(msg_limit_for(std::string(value)), limit);
    }
    EXPECT_EQ(msg_limit_for(std::nullopt), MAXMSGS);
}

TEST(MsgLimit, NewListsCoverATableThatGrew) {
    const int saved_width = msg_list_width;
    folder_state.msg.resize(1501);  // 1500 records and the sentinel
    widen_msg_lists();
    EXPECT_GE(msg_list_t().size(), 1500u);
    folder_state = {};
    msg_list_width = saved_width;
    EXPECT_EQ(folder_state.msg_cnt(), 0);
}

}  // namespace
}  // namespace pelm
