// A test fixture: a working copy made of the given messages and a message table over it,
// with the login name "joe" and default settings.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../platform/scratch_dir.h"
#include "core/core.h"
#include "folder/folder_state.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {

// Every message's Date header, as its date value.
inline constexpr const char* WORKING_COPY_SENT = "Mon, 1 Jan 1990 10:00:00 -0800";

class working_copy_test : public ::testing::Test {
protected:
    platform::scratch_dir_t dir;

    void SetUp() override {
        core_state = {};
        core_state.login_name = "joe";
        settings_state = {};
        folder_state.msg.resize(1);
    }
    void TearDown() override {
        folder_state.tmpf = platform::file_t();
        folder_state.msg.resize(1);
        settings_state = {};
        core_state = {};
    }

    // Each message begins with its "From " line; all start UNREAD.
    void load(const std::vector<std::string>& messages) {
        std::string text;
        std::string date = parse_date(WORKING_COPY_SENT, 0, 0).value_or(NO_DATE);
        folder_state.msg.resize(messages.size() + 1);
        for (std::size_t i = 0; i < messages.size(); ++i) {
            message_t& m = folder_state.msg[i];
            m = {};
            m.m_offset = static_cast<std::int64_t>(text.size());
            m.m_size = static_cast<std::int64_t>(messages[i].size());
            m.m_lines = static_cast<int>(std::count(messages[i].begin(), messages[i].end(), '\n'));
            m.m_flags = UNREAD;
            m.m_date_sent = date;
            text += messages[i];
        }
        std::string path = dir / "copy";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        folder_state.tmpf = platform::open_stream(path, "r");
        ASSERT_TRUE(folder_state.tmpf);
        folder_state.current_msg = 0;
    }
};

inline std::string message(const std::string& headers, const std::string& sender = "someone") {
    return "From " + sender + " Mon Jan  1 10:00:00 1990\n" + headers + "\nbody line\n\n";
}

}  // namespace pelm
