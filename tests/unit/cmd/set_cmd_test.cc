#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cmd/cmd.h"
#include "core/core.h"
#include "folder/folder.h"
#include "platform/environ.h"
#include "settings/settings.h"

namespace pelm {
namespace {

std::vector<std::string> names(const name_list& list) {
    std::vector<std::string> out;
    for (const option_entry& e : list) out.push_back(e.name);
    return out;
}

class SetCmdTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_state = {};
        core_state = {};
        folder_state.msg.resize(1);
        core_state.prog_name = "pelm";
        list.reset();
    }
    // Runs the handler with the words; printed holds its output.
    int run(argv_t words) {
        ::testing::internal::CaptureStdout();
        int r = set_cmd(static_cast<int>(words.size()), words, &list);
        printed = ::testing::internal::GetCapturedStdout();
        return r;
    }
    msg_list_t list;
    std::string printed;
};

// --- listing and assignments ---

TEST_F(SetCmdTest, NoArgumentsListsTheCommandsOwnList) {
    run({"set", "b=2", "a"});
    run({"ignore", "received", "Message-Id"});
    EXPECT_EQ(run({"set"}), 0);
    EXPECT_EQ(printed, "a\nb     \t2\n");
    EXPECT_EQ(run({"ignore"}), 0);
    EXPECT_EQ(printed, "Message-Id\nreceived\n");
}

TEST_F(SetCmdTest, RefusedAssignmentStillSucceeds) {
    EXPECT_EQ(run({"set", "=x"}), 0);
    EXPECT_EQ(printed, "No variable specified\n");
}

// --- unset and unignore ---

TEST_F(SetCmdTest, UnsetWithoutNamesUsesTheBaseName) {
    EXPECT_EQ(run({"unset"}), -1);
    EXPECT_EQ(printed, "set what?\n");
    EXPECT_EQ(run({"unignore"}), -1);
    EXPECT_EQ(printed, "ignore what?\n");
}

TEST_F(SetCmdTest, NotSetIsReportedOnlyWithWarning) {
    platform::env_set("PELM_TEST_PAGER", "x");  // the environment does not count as set
    run({"set", "cwd=x"});
    EXPECT_EQ(run({"unset", "pelm_test_pager"}), 0);
    EXPECT_EQ(printed, "");
    run({"set", "warning"});
    EXPECT_EQ(run({"unset", "pelm_test_pager", "cwd", "nosuch"}), 0);
    EXPECT_EQ(printed, "unset: pelm_test_pager not set\nunset: nosuch not set\n");
    run({"ignore", "a"});
    EXPECT_EQ(run({"unignore", "a", "b"}), 0);
    EXPECT_EQ(printed, "unignore: b not set\n");
    platform::env_unset("PELM_TEST_PAGER");
}

TEST_F(SetCmdTest, UnsetStarRemovesAllAndResets) {
    run({"set", "prompt=>", "crt=30", "screen=5", "complete", "warning", "a", "Z"});
    run({"ignore", "received"});
    EXPECT_EQ(run({"unset", "*"}), 0);
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(settings_state.set_list.empty());
    EXPECT_EQ(settings_state.prompt_format, "Msg %m of %t: ");
    EXPECT_EQ(settings_state.crt, 18);
    EXPECT_EQ(settings_state.screen, 18);
    EXPECT_EQ(settings_state.complete_key1, 0);
    EXPECT_EQ(settings_state.complete_key2, 0);
    EXPECT_EQ(core_state.glob_flags & WARNING, 0u);
    EXPECT_EQ(names(settings_state.ignore_list), std::vector<std::string>{"received"});
    run({"unignore", "*"});
    EXPECT_TRUE(settings_state.ignore_list.empty());
}

TEST_F(SetCmdTest, UnsetStarWhileComposingKeepsOnlyEditHdrs) {
    run({"set", "a", "edit_hdrs", "z", "crt=40"});
    core_state.glob_flags |= IS_GETTING;
    EXPECT_EQ(run({"unset", "*"}), 0);
    EXPECT_EQ(printed, "You pelm finish this letter first.\n");
    EXPECT_EQ(names(settings_state.set_list), std::vector<std::string>{"edit_hdrs"});
    EXPECT_EQ(settings_state.crt, 18);
}

// --- variable help ---

TEST_F(SetCmdTest, VariableHelp) {
    EXPECT_EQ(run({"set", "?crt"}), 0);
    EXPECT_EQ(printed, "crt: The number of lines a message must have for 'pager' to be invoked.\n");
    EXPECT_EQ(run({"unignore", "?nosuch"}), 0);
    EXPECT_EQ(printed, "nosuch: Not a default pelm variable.\n");
    EXPECT_EQ(run({"set", "?"}), 0);
    EXPECT_EQ(printed, ": Not a default pelm variable.\n");
    EXPECT_TRUE(settings_state.set_list.empty());

    EXPECT_EQ(run({"set", "?all"}), 0);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 86);
    EXPECT_EQ(printed.substr(0, printed.find('\n')),
              "alwaysignore: Always ignore the message headers on the 'ignored' list.");
    EXPECT_TRUE(printed.ends_with(
        "\nwrapcolumn: Column at which to wrap lines when composing messages.\n"));
}

TEST_F(SetCmdTest, DashQuestionShowsTheBaseTopic) {
    const std::string file = ::testing::TempDir() + "pelm_set_cmd_help";
    std::ofstream(file) << "%set%\nabout set\n%%\n%ignore%\nabout ignore\n%%\n";
    settings_state.help_path = file;
    EXPECT_EQ(run({"unset", "-?"}), 0);
    EXPECT_EQ(printed, "about set\n");
    EXPECT_EQ(run({"ignore", "-?"}), 0);
    EXPECT_EQ(printed, "about ignore\n");
}

// --- the receiving end of a pipeline ---

struct pipe_row_t {
    int msg_cnt;
    std::vector<int> members;  // 0-based
    std::string text;
};

TEST_F(SetCmdTest, PipedListBecomesTheValue) {
    const std::vector<pipe_row_t> rows = {
        {6, {0, 1, 2, 4}, "1-3 5 "},
        {6, {4, 5}, "5 6"},
        {6, {0, 1}, "1 2 "},
        {6, {0, 2, 5}, "1 3 6"},
        {3, {0, 1, 2}, "1-3"},
        {1, {0}, "1"},
        {500, {497, 498, 499}, "498-500"},
    };
    for (const pipe_row_t& row : rows) {
        SetUp();
        SCOPED_TRACE(row.text);
        folder_state.msg.resize(static_cast<std::size_t>(row.msg_cnt) + 1);
        for (int m : row.members) list.set(m);
        core_state.glob_flags |= IS_PIPE;
        EXPECT_EQ(run({"set", "found=ignored", "more"}), 0);
        EXPECT_EQ(get_var("found"), row.text);
        EXPECT_FALSE(get_var("more"));
    }
}

TEST_F(SetCmdTest, EmptyPipedList) {
    folder_state.msg.resize(5);
    core_state.glob_flags |= IS_PIPE;
    EXPECT_EQ(run({"set", "found"}), 0);
    EXPECT_FALSE(get_var("found"));  // nothing to say, nothing set

    core_state.glob_flags &= ~IS_PIPE;
    run({"set", "found=old"});
    core_state.glob_flags |= IS_PIPE;
    EXPECT_EQ(run({"set", "found"}), 0);
    EXPECT_EQ(get_var("found"), "");  // an existing variable is emptied
}

TEST_F(SetCmdTest, PipeRefusals) {
    folder_state.msg.resize(3);
    list.set(0);
    core_state.glob_flags |= IS_PIPE;
    EXPECT_EQ(run({"ignore", "received"}), -1);
    EXPECT_EQ(printed, "You can't pipe to the \"ignore\" command.\n");
    EXPECT_TRUE(settings_state.ignore_list.empty());
    EXPECT_EQ(run({"set", "=x"}), 0);
    EXPECT_EQ(printed, "No variable specified\n");
    EXPECT_EQ(run({"set", "status"}), 0);
    EXPECT_EQ(printed, "You can't change status with \"set\".\n");
}

}  // namespace
}  // namespace pelm
