// Command lines run through make_command and do_command: pipelines, ";", the not-found
// and broken-pipe paths, the table lookup and the handlers echo, eval, quit and "?".
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cmd/cmd.h"
#include "core/core.h"
#include "folder/folder.h"
#include "settings/settings.h"
#include "support/msg_lists.h"

namespace pelm {
namespace {

using test::members;

const std::string NOT_FOUND_HINT = "type '?' for valid commands, or type `help'\n";

// What one command line left behind: the result of the run and the text it wrote to stdout. Global
// state such as cmd_state and folder_state is checked by the tests directly.
struct ran_t {
    int result;
    std::string out;
};

// Takes a line through both steps, make_command to split it and do_command to run the words, with
// stdout captured around the two so that messages from either land in out.
ran_t run(const std::string& line) {
    testing::internal::CaptureStdout();
    // This value stands when make_command gives no words, because do_command is then skipped. A
    // line refused while it is being split therefore reports -1.
    int result = -1;
    if (std::optional<word_vec_t> vec = make_command(line, nullptr))
        result = do_command(std::move(*vec), &core_state.msg_list);
    return {result, testing::internal::GetCapturedStdout()};
}

class DispatchTest : public testing::Test {
protected:
    void SetUp() override {
        core_state.glob_flags = 0;
        core_state.debug = 0;
        cmd_state = {};
        settings_state = {};
        folder_state.msg.resize(1);
        folder_state.current_msg = -1;
    }
};

// ---- Lines, pipelines and ";" ----
TEST_F(DispatchTest, RunsLinesCutAtSeparators) {
    struct row_t {
        const char* line;
        int result;
        std::string out;
        // Kept apart from result because the two can differ: after "nosuch | echo b | echo c"
        // do_command returns 0, while status_value stays -1 from the broken pipeline.
        int status;  // status_value afterwards
    };
    // Trace of "echo a | nosuch | echo c ; echo d": the first stage prints a, the second fails,
    // "Broken pipe." replaces the third, and the ";" starts afresh with d, which brings the status
    // back to 0.
    const std::vector<row_t> rows = {
        {"echo a b", 0, "a b\n", 0},
        {"echo a ; echo b", 0, "a\nb\n", 0},
        {"echo a | echo b", 0, "a\nb\n", 0},
        {"nosuch", -1, "nosuch: command not found.\n" + NOT_FOUND_HINT, -1},
        {"nosuch ; echo after", 0, "nosuch: command not found.\n" + NOT_FOUND_HINT + "after\n", 0},
        {"echo a ; nosuch", -1, "a\nnosuch: command not found.\n" + NOT_FOUND_HINT, -1},
        // A broken pipe stops its pipeline once; a following ";" still runs.
        {"nosuch | echo b | echo c", 0,
         "nosuch: command not found.\n" + NOT_FOUND_HINT + "Broken pipe.\n", -1},
        {"nosuch | echo b ; echo c | echo d", 0,
         "nosuch: command not found.\n" + NOT_FOUND_HINT + "Broken pipe.\nc\nd\n", 0},
        {"echo a | nosuch | echo c ; echo d", 0,
         "a\nnosuch: command not found.\n" + NOT_FOUND_HINT + "Broken pipe.\nd\n", 0},
        {"echo a | | echo c", 0, "a\nInvalid null command.\nBroken pipe.\n", -1},
        // A quoted separator is an ordinary word.
        {"echo a ';' b \\| c", 0, "a ; b | c\n", 0},
        // The backslash that bypasses aliases is dropped from the name.
        {"\\echo hi", 0, "hi\n", 0},
        {"\\", -1, "", -1},
        {"Echo x", -1, "Echo: command not found.\n" + NOT_FOUND_HINT, -1},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.line);
        // Clears the status left by the previous row, which could otherwise satisfy this row's
        // check by accident.
        cmd_state = {};
        ran_t got = run(row.line);
        EXPECT_EQ(got.out, row.out);
        EXPECT_EQ(got.result, row.result);
        EXPECT_EQ(cmd_state.status_value, row.status);
        // The pipe and signal flags belong to a running line. They must be clear again afterwards,
        // also when the pipeline broke halfway, or the next line would start as part of a pipe.
        EXPECT_EQ(core_state.glob_flags & (DO_PIPE | IS_PIPE | IGN_SIGS), 0u);
    }
}

TEST_F(DispatchTest, UnmatchedQuoteRunsNothing) {
    ran_t got = run("echo 'a ; echo b");
    EXPECT_EQ(got.out, "Unmatched '.\n");
    EXPECT_EQ(got.result, -1);
}

TEST_F(DispatchTest, LineOverOneBufferIsRefused) {
    // The line is 605 characters long, 5 for "echo " and 600 for the word, and is refused whole:
    // none of it is echoed.
    ran_t got = run("echo " + std::string(600, 'x'));
    EXPECT_EQ(got.out, "argument list too long.\n");
    EXPECT_EQ(got.result, -1);
}

TEST_F(DispatchTest, DebugTracesCommandsAndFreedWords) {
    // The trace names a command before its output appears. The words of the whole line, separator
    // included, are listed once after both stages have run.
    core_state.debug = 1;
    EXPECT_EQ(run("echo a | echo b").out,
              "executing: echo a\na\nexecuting: echo b\nb\nfreeing: (echo) (a) (|) (echo) (b) \n");
}

TEST_F(DispatchTest, EmptyFirstStageFeedsThePipe) {
    // An empty stage is accepted at the start of a line, even with no messages, whereas the empty
    // middle stage of "echo a | | echo c" is an invalid null command.
    ran_t got = run("| echo x");
    EXPECT_EQ(got.out, "x\n");
    EXPECT_EQ(got.result, 0);
}

// ---- Message lists as commands ----
TEST_F(DispatchTest, MessageListLinesDisplayOrFeedThePipe) {
    folder_state.msg.resize(6);
    folder_state.current_msg = 0;
    EXPECT_EQ(run("3").result, 0);
    EXPECT_EQ(folder_state.current_msg, 2);
    EXPECT_EQ(run("1-2").result, 0);
    EXPECT_EQ(folder_state.current_msg, 1);
    // Feeding a pipe, the list is the output and nothing is displayed.
    ran_t piped = run("4 | echo x");
    EXPECT_EQ(piped.out, "x\n");
    EXPECT_EQ(folder_state.current_msg, 1);
    EXPECT_EQ(cmd_state.output_text, "4 ");
    // A line that begins with "|" pipes the current message.
    run("| echo y");
    EXPECT_EQ(cmd_state.output_text, "2 ");
}

TEST_F(DispatchTest, MessageListWithoutMessagesFails) {
    ran_t got = run("3 ; echo after");
    EXPECT_EQ(got.out, "No messages.\nafter\n");
}

using ListCommandTest = test::five_messages_test;

// A command that is only a list shows each message in turn, leaving the last current;
// feeding a pipe it only leaves the list.
TEST_F(ListCommandTest, ListAsCommand) {
    argv_t words{"2-4"};
    EXPECT_EQ(exec_argv(1, words, &list), 0);
    EXPECT_EQ(folder_state.current_msg, 3);
    EXPECT_TRUE(list.none());

    core_state.glob_flags |= DO_PIPE;
    words = {"5"};
    EXPECT_EQ(exec_argv(1, words, &list), 0);
    EXPECT_EQ(members(list), "5");
    EXPECT_EQ(folder_state.current_msg, 3);
}

TEST_F(ListCommandTest, FailedListAsCommand) {
    argv_t words{"9"};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(exec_argv(1, words, &list), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Invalid message number: 9\n");
    EXPECT_EQ(folder_state.current_msg, 1);
}

// ---- DOS programs ----
TEST_F(DispatchTest, DosVariableRunsOutsidePrograms) {
    EXPECT_EQ(run("true").out, "true: command not found.\n" + NOT_FOUND_HINT);
    // An assertion, since the checks below mean nothing unless the variable was set.
    ASSERT_EQ(set_var("dos", ""), 1);
    ran_t ran = run("true");
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.result, -1);
    // Its result is -1 whatever the program did, so it breaks a pipeline.
    EXPECT_EQ(run("true | echo no").out, "Broken pipe.\n");
    // With dos set, a missing program is reported without the hint that followed the same message
    // above.
    EXPECT_EQ(run("pelm-no-such-program-here x").out,
              "pelm-no-such-program-here: command not found.\n");
    EXPECT_EQ(core_state.glob_flags & IGN_SIGS, 0u);
}

// ---- The tables ----
TEST_F(DispatchTest, FindsNamesExactlyInAllTables) {
    EXPECT_EQ(find_command("quit"), find_command("x"));
    EXPECT_EQ(find_command("quit"), find_command("xit"));
    EXPECT_NE(find_command("echo"), nullptr);
    // A leading part of a name or another letter case is no match, and the result is null.
    EXPECT_EQ(find_command("ech"), nullptr);
    EXPECT_EQ(find_command("ECHO"), nullptr);
    EXPECT_EQ(find_command(""), nullptr);
}

// ---- echo and eval ----
TEST_F(DispatchTest, EchoOptions) {
    struct row_t {
        const char* line;
        int result;
        std::string out;
    };
    // "-nx" still drops the newline for its n although the word is printed. Options end at the
    // first ordinary word, so "a -n" prints both words and the newline.
    const std::vector<row_t> rows = {
        {"echo -n a  b", 0, "a b"},
        {"echo -x a", 0, "-x a\n"},
        {"echo -nx a", 0, "-nx a"},
        {"echo a -n", 0, "a -n\n"},
        {"echo", 0, "\n"},
        {"echo -h -p a", -1, "-h and -p cannot be used together.\n"},
        {"echo -hp a", -1, "-h and -p cannot be used together.\n"},
        {"echo -h %f", -1, "No messages.\n"},
        {"echo -p -n a%%b", 0, "a%b"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.line);
        ran_t got = run(row.line);
        EXPECT_EQ(got.out, row.out);
        EXPECT_EQ(got.result, row.result);
    }
}

TEST_F(DispatchTest, EvalRunsItsWordsAsALine) {
    struct row_t {
        const char* line;
        int result;
        std::string out;
    };
    // The words are split a second time, so a '|' quoted on the outer line becomes a real
    // separator inside eval. With -p, "%%" has already turned into "%" when echo runs.
    const std::vector<row_t> rows = {
        {"eval 'echo a ; echo b'", 0, "a\nb\n"},
        {"eval echo a '|' echo b", 0, "a\nb\n"},
        {"eval nosuch", -1, "nosuch: command not found.\n" + NOT_FOUND_HINT},
        {"eval", -1, ""},
        {"eval -h -p echo", -1, "-h and -p cannot be used together.\n"},
        {"eval -h echo %f", -1, "No messages.\n"},
        {"eval -p echo a%%b", 0, "a%b\n"},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.line);
        ran_t got = run(row.line);
        EXPECT_EQ(got.out, row.out);
        EXPECT_EQ(got.result, row.result);
    }
}

// ---- quit and exit ----
TEST_F(DispatchTest, QuitWithExtraWordsStays) {
    for (const char* name : {"quit", "exit", "x", "q", "xit"}) {
        // The extra word also keeps the test program alive: a quit that was accepted here would
        // end the process. The message repeats the name as typed.
        ran_t got = run(std::string(name) + " now");
        EXPECT_EQ(got.out, std::string(name) + ": too many arguments\n");
        EXPECT_EQ(got.result, -1);
    }
}

TEST_F(DispatchTest, QuitLeavesWithStatusZero) {
    // EXPECT_EXIT runs the statement in a child process, so leaving there does not end the tests.
    EXPECT_EXIT(run("exit"), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(run("q"), testing::ExitedWithCode(0), "");
    // The end of input runs quit with no words at all.
    EXPECT_EXIT(
        {
            argv_t none;
            quit_cmd(0, none, &core_state.msg_list);
        },
        testing::ExitedWithCode(0), "");
}

// ---- "?" ----
TEST_F(DispatchTest, QuestionMarkListsRealCommandsColumnByColumn) {
    ran_t got = run("?");
    EXPECT_EQ(got.result, 0);
    std::vector<std::string> lines;
    std::istringstream in(got.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Type: `command -?' for help with most commands.");
    // The help line is not part of the table and would fail the width check below.
    lines.pop_back();

    // Cells of 15 characters, read down each column, give the names in byte order.
    std::vector<std::vector<std::string>> cells;
    for (const std::string& line : lines) {
        // Cells are padded to 15 characters, the last one of a line included. Cutting at fixed
        // steps is valid only if this holds, hence the assertion.
        ASSERT_EQ(line.size() % 15, 0u) << line;
        std::vector<std::string> row;
        for (std::size_t at = 0; at < line.size(); at += 15) {
            std::string cell = line.substr(at, 15);
            // For a blank cell find_last_not_of gives npos, and adding 1 wraps to 0, so the cell
            // becomes an empty string and would show up as a mismatch in the final comparison.
            row.push_back(cell.substr(0, cell.find_last_not_of(' ') + 1));
        }
        cells.push_back(row);
    }
    // 13 lines of 5 columns hold 65 names; a larger command table needs both limits changed.
    ASSERT_LE(cells.size(), 13u);
    std::vector<std::string> listed;
    // Reads down the columns: lines "a c" and "b" give a, b, c. Lines that are short in the last
    // columns are skipped there.
    for (std::size_t col = 0; col < 5; ++col)
        for (const auto& row : cells)
            if (col < row.size()) listed.push_back(row[col]);
    std::vector<std::string> names;
    // The expected names come from the table itself, so a new command needs no change here while
    // it fits the layout.
    for (const command_entry_t& e : real_commands()) names.emplace_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(listed, names);
}

TEST_F(DispatchTest, QuestionMarkWithUnknownName) {
    ran_t got = run("? nosuch");
    EXPECT_EQ(got.out, "Unknown command: nosuch\n");
    EXPECT_EQ(got.result, 0);
    // Inside a pipeline its result is negative, which breaks the pipe.
    EXPECT_EQ(run("? nosuch | echo no").out, "Unknown command: nosuch\nBroken pipe.\n");
}

}  // namespace
}  // namespace pelm
