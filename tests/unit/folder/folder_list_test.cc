// Message lists over the open folder: the table's size, the current message and the piped
// input taken from the program's state, and the step to the next message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folder/folder.h"
#include "settings/settings.h"
#include "support/msg_lists.h"

namespace pelm {
namespace {

using test::make_list;
using test::members;

using FolderListTest = test::five_messages_test;

// Ranges and "*" name deleted messages too; commands decide what to do with them.
TEST_F(FolderListTest, DeletedMessagesAreListed) {
    folder_state.msg[1].m_flags |= DELETE;
    folder_state.msg[2].m_flags |= SAVED;
    argv_t words{"1-3"};
    EXPECT_EQ(get_msg_list(words, &list), 1);
    EXPECT_EQ(members(list), "1 2 3");
    list.reset();
    words = {"*"};
    EXPECT_EQ(get_msg_list(words, &list), 1);
    EXPECT_EQ(members(list), "1 2 3 4 5");
}

TEST_F(FolderListTest, PipedInputComesFromTheStateWord) {
    core_state.glob_flags |= IS_PIPE;
    list = make_list({4});
    argv_t none;
    EXPECT_EQ(get_msg_list(none, &list), 0);
    EXPECT_EQ(members(list), "4");
}

TEST_F(FolderListTest, NextMsg) {
    struct row_t {
        const char* name;
        int current;
        std::vector<int> gone;  // indexes with DELETE or SAVED
        bool wrap;
        int result;
    };
    const row_t rows[] = {
        {"plain step", 1, {}, false, 2},
        {"skips deleted and saved", 1, {2, 3}, false, 4},
        {"end of table stays", 4, {}, false, 4},
        {"end after skipping stays", 3, {4}, false, 3},
        {"wraps when allowed", 3, {4}, true, 0},
        {"wraps past deleted", 4, {0, 1}, true, 2},
        {"none left", 2, {0, 1, 3, 4}, true, 0},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.name);
        settings_state = {};
        if (row.wrap) set_var("wrap", "");
        for (auto& m : folder_state.msg) m.m_flags = 0;
        for (int i : row.gone) folder_state.msg[i].m_flags |= (i % 2 ? DELETE : SAVED);
        folder_state.current_msg = row.current;
        EXPECT_EQ(next_msg(), row.result);
        EXPECT_EQ(folder_state.current_msg, row.result);
    }
    folder_state.msg.resize(1);
    folder_state.current_msg = -1;
    EXPECT_EQ(next_msg(), 0);
    EXPECT_EQ(folder_state.current_msg, 0);
}

}  // namespace
}  // namespace pelm
