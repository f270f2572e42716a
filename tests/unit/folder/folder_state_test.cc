// The working copy's numbered name.
#include "folder/folder_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace
}  // namespace pelm
