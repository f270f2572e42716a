// Start-up pieces: the program's name from its path.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"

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
    // A backslash is looked at only where the path has no slash, and a path ending in its
    // separator gives an empty name, not the directory before it.
    for (const auto& row : rows) EXPECT_EQ(prog_name_of(row.argv0), row.name) << row.argv0;
}

}  // namespace
}  // namespace pelm
