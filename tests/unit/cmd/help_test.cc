#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cmd/cmd.h"
#include "core/core.h"
#include "settings/settings.h"

namespace pelm {
namespace {

const char* const HELP_TEXT =
    "text before the first topic\n"
    "%general%\n"
    "general help\n"
    "  indented, with % and %% inside\n"
    "%%\n"
    "between topics\n"
    "%help%\n"
    "about help\n"
    "%%\n"
    "%spaced% \n"
    "never shown\n"
    "%%\n"
    "%dos%\r\n"
    "line one\r\n"
    "%%\r\n"
    "%set%\n"
    "set it\n"
    "%%\n"
    "%General%\n"
    "upper\n"
    "%%\n"
    "%last%\n"
    "runs to the end\n"
    "no newline";

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_state = {};
        core_state = {};
        path = ::testing::TempDir() + "pelm_help_test";
        std::ofstream(path, std::ios::binary) << HELP_TEXT;
        settings_state.help_path = path;
    }
    int show(const std::string& topic, const std::string& file) {
        ::testing::internal::CaptureStdout();
        int r = help_display(topic, file);
        printed = ::testing::internal::GetCapturedStdout();
        return r;
    }
    int command(argv_t words) {
        ::testing::internal::CaptureStdout();
        int r = help_cmd(static_cast<int>(words.size()), words, nullptr);
        printed = ::testing::internal::GetCapturedStdout();
        return r;
    }
    std::string path;
    std::string printed;
};

struct topic_row_t {
    std::string topic;
    std::string shown;
};

TEST_F(HelpTest, Topics) {
    const std::vector<topic_row_t> rows = {
        {"general", "general help\n  indented, with % and %% inside\n"},
        {"General", "upper\n"},
        {"last", "runs to the end\nno newline"},  // no closing line: to the end
        {"dos", "line one\n"},                     // CR LF lines
        {"spaced", "There is no help found for \"spaced\".\n"},  // trailing blank
        {"nosuch", "There is no help found for \"nosuch\".\n"},
        {"", "There is no help found for \"\".\n"},
    };
    for (const topic_row_t& row : rows) {
        SCOPED_TRACE(row.topic);
        EXPECT_EQ(show(row.topic, path), 0);
        EXPECT_EQ(printed, row.shown);
    }
}

TEST_F(HelpTest, UnusableFiles) {
    const std::string missing = path + ".missing";
    EXPECT_EQ(show("general", missing), -1);
    EXPECT_EQ(printed,
              "Cannot open help file \"" + missing + "\": No such file or directory\n");
    const std::string dir = ::testing::TempDir();
    EXPECT_EQ(show("general", dir), -1);
    EXPECT_EQ(printed, "Help file \"" + dir + "\" is a directory?!?\n");
}

TEST_F(HelpTest, HelpCommandChoosesTheTopic) {
    EXPECT_EQ(command({"help"}), 0);
    EXPECT_EQ(printed,
              "general help\n  indented, with % and %% inside\n"
              "\nHelp topics (\"help topic\" shows one):\n"
              "general  help     dos      set      General  last\n");
    EXPECT_EQ(command({"help", "-x"}), 0);
    EXPECT_EQ(printed, "about help\n");
    EXPECT_EQ(command({"help", "set", "ignored"}), 0);
    EXPECT_EQ(printed, "set it\n");
    EXPECT_EQ(cmd_help_for("set"), 0);
    settings_state.help_path = path + ".missing";
    EXPECT_EQ(command({"help"}), -1);
}

TEST_F(HelpTest, LinesArePagedWithNewlines) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(help_display(std::vector<std::string>{"one", "", std::string("t\0o", 3)}), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("one\n\nt\0o\n", 9));
}

bool holds_topic_line(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.size() >= 2 && line.front() == '%' && line.back() == '%') return true;
        start = end + 1;
    }
    return false;
}

// The shipped help file has every topic the program asks for.
TEST_F(HelpTest, ShippedFileHasTheProgramsTopics) {
    const std::string shipped = std::string(PELM_LIB_DIR) + "/cmd_help";
    for (const char* topic : {"general", "help", "set", "unset", "ignore", "unignore", "echo",
                              "eval", "quit", "exit", "?", "version", "prompt",
                              "hdr_format", "headers", "folder", "folders", "merge",
                              "undigest", "readmsg"}) {
        SCOPED_TRACE(topic);
        EXPECT_EQ(show(topic, shipped), 0);
        EXPECT_FALSE(printed.empty());
        EXPECT_EQ(printed.find("There is no help found"), std::string::npos);
        EXPECT_FALSE(holds_topic_line(printed));  // stopped at its own end
    }
}

}  // namespace
}  // namespace pelm
