// The file helpers: private creation mask, emptying the working copy, and the file copier
// with its messages, byte-exact copies and line counts.
#include "folder/file_open.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/core.h"
#include "platform/environ.h"
#include "platform/files.h"
#include "settings/paths.h"
#include "settings/settings.h"

namespace fs = std::filesystem;

namespace pelm {
namespace {

// Binary mode keeps every byte as it is on disk, so CR and NUL survive the comparison. A file that
// cannot be opened reads as an empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed and
// closed before the caller goes on.
void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The rewind is also what C requires between writing a stream and reading it. c is an int so that
// a 0xff byte is not mistaken for EOF.
std::string stream_text(std::FILE* f) {
    std::rewind(f);
    std::string out;
    for (int c; (c = std::getc(f)) != EOF;) out += static_cast<char>(c);
    return out;
}

// Each test starts from an empty directory holding just "sub", with the home variable pointing at
// it, so "~/x" in a test names a file that read_file and mode_of find under dir_. letter_ stands
// for the message text and is closed here, so a test must not close it.
class FileOpen : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / "pelm_file_open";
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
        platform::env_unset("HOME");
        settings_state = {};
        core_state = {};
        // The home variable is set after both states are cleared, so the resets cannot undo it.
        set_var("home", dir_.string());
        letter_ = std::tmpfile();
        ASSERT_NE(letter_, nullptr);
    }
    void TearDown() override {
        std::fclose(letter_);
        fs::remove_all(dir_);
    }
    std::string d() const { return dir_.string(); }
    // The mask drops the set-id and sticky bits and leaves the nine permission bits, to be
    // compared with values such as 0600.
    unsigned mode_of(const std::string& name) const {
        return static_cast<unsigned>(fs::status(dir_ / name).permissions()) & 0777u;
    }

    fs::path dir_;
    std::FILE* letter_ = nullptr;
};

TEST_F(FileOpen, MaskFopenCreatesPrivateFilesAndRestoresTheMask) {
    unsigned before = platform::set_umask(022);
    {
        platform::file_t f = mask_fopen(d() + "/new", "w");
        ASSERT_TRUE(f);
        EXPECT_EQ(f.close(), 0);
    }
    EXPECT_EQ(mode_of("new"), 0600u);
    EXPECT_EQ(platform::set_umask(before), 022u);
    EXPECT_FALSE(mask_fopen(d() + "/missing/x", "w"));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileOpen, ReopenEmptyTruncates) {
    const std::string path = d() + "/copy";
    platform::file_t f = platform::open_stream(path, "w");
    ASSERT_TRUE(f);
    std::fputs("old text\n", f.get());
    // The old text may still sit in the stream's buffer here. It must not reach the file after the
    // truncation, or the final read would show more than "new\n".
    reopen_empty(f, path);
    ASSERT_TRUE(f);
    std::fputs("new\n", f.get());
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(read_file(dir_ / "copy"), "new\n");
    platform::file_t g;
    reopen_empty(g, d() + "/missing/x");
    EXPECT_FALSE(g);
}

TEST_F(FileOpen, FileCopyReadsIntoTheLetterByteForByte) {
    const std::string text = std::string("one\r\ntwo\0two\n", 13) + "three";
    write_file(dir_ / "in", text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(file_copy("~/in", letter_, "r"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), d() + "/in: 3 lines\n");
    EXPECT_EQ(stream_text(letter_), text);
}

TEST_F(FileOpen, FileCopyCountsPiecesOfLongLines) {
    const std::string text = std::string(100000, 'x') + "\n" + "short\n";
    write_file(dir_ / "long", text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(file_copy("~/long", letter_, "r"), 0);
    // 511 bytes a piece: 100001 bytes are 196 pieces, then the short line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), d() + "/long: 197 lines\n");
    EXPECT_EQ(stream_text(letter_), text);
}

TEST_F(FileOpen, FileCopyWritesAndAppendsTheLetter) {
    std::fputs("Dear Bob\n", letter_);
    testing::internal::CaptureStdout();
    EXPECT_EQ(file_copy("~/out", letter_, "w"), 0);
    EXPECT_EQ(file_copy("~/out", letter_, "a"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              d() + "/out: 1 line\n" + d() + "/out: added 1 line\n");
    EXPECT_EQ(read_file(dir_ / "out"), "Dear Bob\nDear Bob\n");
    EXPECT_EQ(mode_of("out"), 0600u);

    std::FILE* empty = std::tmpfile();
    testing::internal::CaptureStdout();
    EXPECT_EQ(file_copy("~/none", empty, "w"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), d() + "/none: 0 lines\n");
    std::fclose(empty);
}

TEST_F(FileOpen, FileCopyFailures) {
    struct row_t {
        std::string name;
        const char* mode;
        std::string printed;
    };
    const row_t rows[] = {
        {"", "r", "specify filename"},
        {"~bob/x", "r", "no such user: bob\n"},
        {"~/sub", "r", d() + "/sub: is a directory.\n"},
        {"~/missing", "r", d() + "/missing: No such file or directory\n"},
        {"~/nodir/x", "w", d() + "/nodir/x: No such file or directory\n"},
        {"-", "r", "-: No such file or directory\n"},  // "-" is a file unless only sending
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(file_copy(row.name, letter_, row.mode), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
    }
    EXPECT_EQ(stream_text(letter_), "");
}

// With IS_SENDING set, "-" means standard output. The body and the report then share one stream,
// and the report carries no file name.
TEST_F(FileOpen, FileCopyDashIsStandardOutputWhileSending) {
    std::fputs("body\n", letter_);
    core_state.glob_flags = IS_SENDING;
    testing::internal::CaptureStdout();
    EXPECT_EQ(file_copy("-", letter_, "w"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "body\n1 line\n");
}

// The first pass creates the file and the second must add to it. Closing through close_lock each
// time makes the second open start afresh, with and without the lock.
TEST_F(FileOpen, OpenFileAppendsPrivately) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        const std::string name = locked ? "locked" : "plain";
        for (const char* text : {"first\n", "second\n"}) {
            locked_file_t f = open_file("~/" + name, locked);
            ASSERT_TRUE(f);
            std::fputs(text, f.get());
            EXPECT_EQ(close_lock(f), 0);
        }
        EXPECT_EQ(read_file(dir_ / name), "first\nsecond\n");
        EXPECT_EQ(mode_of(name), 0600u);
    }
}

TEST_F(FileOpen, OpenFileFailures) {
    struct row_t {
        std::string name;
        std::string printed;
    };
    const row_t rows[] = {
        {"~/sub", d() + "/sub is a directory.\n"},
        {"~bob/x", "~bob/x: no such user: bob\n"},
        {"~/nodir/x", "Can't write to " + d() + "/nodir/x: No such file or directory\n"},
        {d() + "/nodir/x", "Can't write to " + d() + "/nodir/x: No such file or directory\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (bool locked : {false, true}) {
            testing::internal::CaptureStdout();
            EXPECT_FALSE(open_file(row.name, locked));
            EXPECT_EQ(testing::internal::GetCapturedStdout(), row.printed);
        }
    }
}

TEST_F(FileOpen, OpenFileRefusesAReadOnlyFile) {
    write_file(dir_ / "ro", "kept\n");
    fs::permissions(dir_ / "ro", fs::perms::owner_read);
    if (file_access(d() + "/ro", 2) == 0) GTEST_SKIP() << "running with privileges";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(open_file("~/ro", false));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), d() + "/ro: Permission denied\n");
    EXPECT_EQ(read_file(dir_ / "ro"), "kept\n");
}

TEST_F(FileOpen, OpenCommand) {
    argv_t words{"open"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(open_cmd(1, words, nullptr), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // The list of descriptors depends on how the test is run, so just the opening words,
    // descriptor 0 and the closing newline are checked. rfind with position 0 is a test for a
    // prefix.
    EXPECT_EQ(out.rfind("open file descriptors:", 0), 0u);
    EXPECT_NE(out.find(" 0"), std::string::npos);
    EXPECT_EQ(out.back(), '\n');
    argv_t with_arg{"open", "x"};
    EXPECT_EQ(open_cmd(2, with_arg, nullptr), -1);
}

}  // namespace
}  // namespace pelm
