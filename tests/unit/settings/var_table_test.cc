#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "settings/settings.h"

namespace pelm {
namespace {

TEST(VarTableTest, HelpByName) {
    core_state = {};
    core_state.prog_name = "pm";
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"crt", "crt: The number of lines a message must have for 'pager' to be invoked."},
        {"cdpath",
         "cdpath: Path to search for directories when the \"cd\" command is issued."},
        {"autosign2",
         "autosign2: Signature to use for specific addresses. \\\"addr, ... : <signature>\\\""},
        {"ignore_bang",
         "ignore_bang: Ignore '!' as a history reference.  Otherwise, escape by: \\!"},
        {"keepsave",
         "keepsave: Prevents messages from being marked as `deleted' when you `save'."},
        {"realname", "realname: Your real name."},
        {"msg_limit", "msg_limit: Messages a folder may hold (default 500; 0 = no limit); read at "
                      "the next folder."},
        // Exact names only: the program's own name as invoked names the default set.
        {"CRT", "CRT: Not a default pm variable."},
        {"cr", "cr: Not a default pm variable."},
        {"", ": Not a default pm variable."},
    };
    for (const auto& [name, line] : rows) {
        EXPECT_EQ(var_help(name), line);
        if (!name.empty()) {
            EXPECT_EQ(var_help(0, name), line);
        }
    }
}

TEST(VarTableTest, HelpByIndex) {
    EXPECT_EQ(var_help(0, ""),
              "alwaysignore: Always ignore the message headers on the 'ignored' list.");
    EXPECT_EQ(var_help(13, ""),
              "crt: The number of lines a message must have for 'pager' to be invoked.");
    EXPECT_EQ(var_help(85, ""),
              "wrapcolumn: Column at which to wrap lines when composing messages.");
    EXPECT_FALSE(var_help(86, ""));
    EXPECT_FALSE(var_help(-1, ""));
}

}  // namespace
}  // namespace pelm
