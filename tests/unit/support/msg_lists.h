// Message lists written and read as their 1-based members, and a small table to list, for
// the list tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "folder/folder_state.h"
#include "settings/settings.h"

namespace pelm::test {

inline msg_list_t make_list(const std::vector<int>& members) {
    msg_list_t list;
    for (int n : members) list.set(n - 1);
    return list;
}

// The 1-based members joined with blanks, independent of list_to_str.
inline std::string members(const msg_list_t& list) {
    std::string out;
    for (int i = 0; i < MAXMSGS; ++i) {
        if (!list.test(i)) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(i + 1);
    }
    return out;
}

// Five messages with no text and no flags, the second current; the empty table after.
class five_messages_test : public testing::Test {
protected:
    void SetUp() override {
        core_state.glob_flags = 0;
        settings_state = {};
        folder_state.msg.resize(6);
        folder_state.current_msg = 1;
        for (auto& m : folder_state.msg) m.m_flags = 0;
    }
    void TearDown() override {
        folder_state.msg.resize(1);
        folder_state.current_msg = -1;
        core_state.glob_flags = 0;
        settings_state = {};
    }
    msg_list_t list;
};

}  // namespace pelm::test
