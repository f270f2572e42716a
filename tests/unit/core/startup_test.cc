// Start-up pieces: the program's name from its path, the working copy's numbered name and
// the variable cwd.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/core.h"
#include "folder/folder.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

namespace pelm {
namespace {

TEST(ProgName, LastComponentOfThePath) {
    const struct {
        const char* argv0;
        const char* name;
    } rows[] = {
        {"C:\\BIN\\MAIL.EXE", "MAIL.EXE"},
        {"/usr/local/bin/pelm", "pelm"},
        {"a\\b/c\\pm", "c\\pm"},  // a slash wins over later backslashes
        {"pelm", "pelm"},
        {"dir/", ""},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(prog_name_of(row.argv0), row.name) << row.argv0;
}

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

TEST(SetCwd, ReadsTheDirectoryOrReportsAndUnsets) {
    fs::path back = fs::current_path();
    fs::path gone = fs::temp_directory_path() / "pelm_set_cwd";
    fs::create_directories(gone);
    settings_state = {};
    fs::current_path(gone);
    set_cwd();
    EXPECT_EQ(get_var("cwd"), fs::current_path().string());
    // A working directory that no longer exists cannot be read.
    fs::remove(gone);
    testing::internal::CaptureStdout();
    set_cwd();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "set_cwd: No such file or directory\n");
    fs::current_path(back);
    EXPECT_FALSE(is_set("cwd"));
}

}  // namespace
}  // namespace pelm
