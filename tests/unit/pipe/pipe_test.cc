// Emulated pipes: a write pipe's command runs once, at close, on exactly what was written;
// a read pipe hands out what its command printed; every temp file is private while it
// lives and gone after close; the table holds at most 20 pipes.
#include "pipe/pipe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../platform/scratch_dir.h"
#include "core/core.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "support/fixtures.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

using test::slurp;

class PipeTest : public ::testing::Test {
protected:
    platform::scratch_dir_t scratch;
    std::string tmpdir;

    void SetUp() override {
        settings_state = {};
        dos_state = {};
        // Blanks and a quote in the directory: the temp path must reach the shell as one word.
        tmpdir = scratch / "tmp dir 'q'";
        fs::create_directory(tmpdir);
        ASSERT_EQ(set_var("tmpdir", tmpdir), 1);
    }
    void TearDown() override {
        dos_state = {};
        settings_state = {};
    }

    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmpdir)) names.push_back(e.path().filename());
        return names;
    }
    std::string out_path() const { return scratch / "out"; }
    std::string to_out() const { return "cat >> " + platform::sh_quote(out_path()); }
};

TEST_F(PipeTest, WritePipeRunsItsCommandOnceAtClose) {
    std::FILE* p = open_pipe(to_out(), "w");
    ASSERT_NE(p, nullptr);
    const std::string text("one\r\ntwo \0 nul\nthree\n", 21);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), p), text.size());

    // Nothing runs before close; the collecting file is p_XXXXXX.tmp, owner-only.
    EXPECT_FALSE(fs::exists(out_path()));
    std::vector<std::string> names = temp_files();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].size(), std::string("p_XXXXXX.tmp").size());
    EXPECT_EQ(names[0].substr(0, 2), "p_");
    EXPECT_EQ(names[0].substr(8), ".tmp");
    EXPECT_EQ(fs::status(tmpdir + "/" + names[0]).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    int status = -2;
    EXPECT_EQ(close_pipe(p, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(out_path()), text);  // appended once, byte for byte
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(PipeTest, CommandExitStatusIsNotAFailure) {
    std::FILE* p = open_pipe("exit 3", "w");
    ASSERT_NE(p, nullptr);
    int status = 0;
    EXPECT_EQ(close_pipe(p, &status), 0);
    EXPECT_EQ(status, 3);
}

TEST_F(PipeTest, ReadPipeGivesTheCommandsOutput) {
    struct row_t {
        const char* command;
        std::string output;
    } rows[] = {
        {"printf 'a\\r\\nb\\000c\\n'", std::string("a\r\nb\0c\n", 7)},
        {"true", ""},
    };
    for (const row_t& r : rows) {
        std::FILE* p = open_pipe(r.command, "r");
        ASSERT_NE(p, nullptr) << r.command;
        std::string got;
        for (int c; (c = std::fgetc(p)) != EOF;) got += static_cast<char>(c);
        EXPECT_EQ(got, r.output) << r.command;
        EXPECT_EQ(close_pipe(p), 0) << r.command;
        EXPECT_TRUE(temp_files().empty()) << r.command;
    }
}

TEST_F(PipeTest, TwentyOneIsTooMany) {
    std::vector<std::FILE*> open;
    for (int i = 0; i < MAXPIPES; ++i) {
        std::FILE* p = open_pipe(to_out(), i % 2 ? "r" : "w");
        ASSERT_NE(p, nullptr) << i;
        open.push_back(p);
    }
    EXPECT_EQ(open_pipe(to_out(), "w"), nullptr);
    // A refused read pipe never runs its command.
    std::string marker = scratch / "marker";
    EXPECT_EQ(open_pipe("touch " + platform::sh_quote(marker), "r"), nullptr);
    EXPECT_FALSE(fs::exists(marker));
    for (std::FILE* p : open) EXPECT_EQ(close_pipe(p), 0);
    EXPECT_TRUE(temp_files().empty());
    std::FILE* again = open_pipe("true", "w");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(close_pipe(again), 0);
}

TEST_F(PipeTest, RefusedOpens) {
    EXPECT_EQ(open_pipe("true", "a"), nullptr);
    ASSERT_EQ(set_var("tmpdir", scratch / "missing"), 1);
    EXPECT_EQ(open_pipe("true", "w"), nullptr);
    EXPECT_EQ(open_pipe("true", "r"), nullptr);
}

TEST_F(PipeTest, CloseOfAnOrdinaryStreamLeavesItOpen) {
    std::string path = scratch / "plain";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(close_pipe(f), -1);
    EXPECT_GE(std::fputs("still open\n", f), 0);
    EXPECT_EQ(std::fclose(f), 0);
    EXPECT_EQ(slurp(path), "still open\n");
    EXPECT_EQ(close_pipe(nullptr), -1);
}

TEST_F(PipeTest, AnAbandonedPipeNeverRuns) {
    {
        pipe_t p(open_pipe(to_out(), "w"));
        ASSERT_TRUE(p);
        std::fputs("half a letter\n", p.get());
    }
    EXPECT_FALSE(fs::exists(out_path()));
    EXPECT_TRUE(temp_files().empty());
    // The same when the program ends with the pipe open.
    ASSERT_NE(open_pipe(to_out(), "w"), nullptr);
    dos_state = {};
    EXPECT_FALSE(fs::exists(out_path()));
    EXPECT_TRUE(temp_files().empty());
}

// A program pipe hands each word to the program as it is: characters a shell would act on
// stay in the argument, and nothing but the program runs.
TEST_F(PipeTest, ProgramPipeWordsReachTheProgramUnread) {
    const std::string target = scratch / "a;b $(touch pwned) `x` | c";
    std::FILE* p = open_program_pipe({"cp", "/dev/stdin", target});
    ASSERT_NE(p, nullptr);
    std::fputs("letter\n", p);
    int status = -1;
    EXPECT_EQ(close_pipe(p, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(target), "letter\n");
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(scratch / "pwned"));
    EXPECT_TRUE(temp_files().empty());
}

TEST_F(PipeTest, ProgramPipeReportsAProgramThatCannotStart) {
    std::FILE* p = open_program_pipe({scratch / "no-such-program"});
    ASSERT_NE(p, nullptr);
    int status = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(close_pipe(p, &status), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_LT(status, 0);
    EXPECT_NE(err.find("WARNING: cannot run "), std::string::npos) << err;
    EXPECT_TRUE(temp_files().empty());
}

}  // namespace
}  // namespace pelm
