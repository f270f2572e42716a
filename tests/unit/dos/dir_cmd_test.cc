// The lister's command line: arguments appended, or put in at the format's "%s".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dir_cmd.h"

namespace pelm {
namespace {

TEST(ListerCommandTest, AppendedOrPutIn) {
    struct row_t {
        std::string lister;
        std::string args;
        std::string command;
    };
    const std::vector<row_t> rows = {
        {"dir/w ", " c:/mail", "dir/w  c:/mail"},
        {"dir/w ", "", "dir/w "},
        {"dir %s /o ", " a", "dir  a /o "},
        {"ls %s | sort ", " -l", "ls  -l | sort "},
        // Only one argument: a second "%s" stays empty.
        {"x %s %s ", " a", "x  a  "},
        {"x %% %s ", " a", "x %  a "},
        // Any other "%" is no format: it stays as written.
        {"x %d %s ", " a", "x %d  a "},
        {"x% ", " a", "x% "},
        {"x ", " 100%s", "x  100%s"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE("lister \"" + row.lister + "\"");
        EXPECT_EQ(lister_command(row.lister, row.args), row.command);
    }
}

}  // namespace
}  // namespace pelm
