// Files: exclusive creation and temporary names, line reading, the checked close.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "scratch_dir.h"

namespace pelm::platform {
namespace {

// The lstat call reports the entry itself, so a symlink is not followed. The value for a failed
// lstat, 01000000, lies outside the 07777 mask, so it can never equal a real mode and a missing
// file fails the comparison.
unsigned host_mode(const std::string& host) {
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return 01000000;
    return st.st_mode & 07777;
}

// An unopened file gives "(none)", which keeps it apart from an empty one. The loop variable is an
// int, so a 0xFF byte is not mistaken for EOF.
std::string contents(const std::string& host) {
    file_t f = open_stream(host, "r");
    std::string text;
    if (!f) return "(none)";
    for (int c; (c = std::fgetc(f.get())) != EOF;) text += static_cast<char>(c);
    return text;
}

// The umask used while a test runs, so that 0600 is what the file gets.
class umask_t {
public:
    // The mask belongs to the whole process, so the destructor puts the old one back even when an
    // ASSERT leaves the test early.
    explicit umask_t(unsigned mask) : old_(set_umask(mask)) {}
    ~umask_t() { set_umask(old_); }
    umask_t(const umask_t&) = delete;
    umask_t& operator=(const umask_t&) = delete;

private:
    unsigned old_;
};

TEST(create_exclusive_test, creates_owner_only_and_refuses_what_exists) {
    scratch_dir_t dir;
    // With 022 an ordinary 0666 creation would give 0644, so the 0600 below has to come from the
    // call itself.
    umask_t mask(022);
    // A program path: backslashes become slashes at the call.
    std::string name = dir.path() + "\\m_1.tmp";
    file_t f = create_exclusive(name, "w");
    ASSERT_TRUE(f);
    EXPECT_EQ(host_mode(dir / "m_1.tmp"), 0600u);
    EXPECT_EQ(std::fputs("one", f.get()), 1);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(contents(dir / "m_1.tmp"), "one");

    // Cleared first, so that a value left by an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_FALSE(create_exclusive(name, "w"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(contents(dir / "m_1.tmp"), "one");
}

TEST(create_exclusive_test, does_not_follow_a_planted_symlink) {
    scratch_dir_t dir;
    // Dangling: the target would be created through the link.
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "dangling").c_str()), 0);
    errno = 0;
    EXPECT_FALSE(create_exclusive(dir / "dangling", "w"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(access((dir / "target").c_str(), F_OK), -1);
    // To an existing file: it must stay as it is.
    {
        file_t t = create_exclusive(dir / "victim", "w");
        ASSERT_TRUE(t);
        std::fputs("safe", t.get());
        ASSERT_EQ(t.close(), 0);
    }
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "link").c_str()), 0);
    errno = 0;
    // A truncating mode: had the link been followed, the text of the victim would be gone.
    EXPECT_FALSE(create_exclusive(dir / "link", "w+"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(contents(dir / "victim"), "safe");
}

TEST(create_exclusive_test, modes) {
    scratch_dir_t dir;
    file_t rw = create_exclusive(dir / "rw", "w+");
    ASSERT_TRUE(rw);
    std::fputs("back", rw.get());
    // stdio requires a positioning call or a flush between writing and reading on one stream.
    std::rewind(rw.get());
    EXPECT_EQ(std::fgetc(rw.get()), 'b');
    EXPECT_EQ(rw.close(), 0);
    errno = 0;
    EXPECT_FALSE(create_exclusive(dir / "bad", "x"));
    EXPECT_EQ(errno, EINVAL);
    // The bad mode must be refused before the file is created, not after.
    EXPECT_EQ(access((dir / "bad").c_str(), F_OK), -1);
}

TEST(make_temp_test, makes_unique_owner_only_names_in_the_program_form) {
    scratch_dir_t dir;
    // A mask of 0 takes no bits away, so 0600 must be the mode make_temp asks for.
    umask_t mask(0);
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        std::string templ = dir.path() + "\\p_XXXXXX.tmp";
        // The 4 is the length of ".tmp", the part after the X run that must stay. The chosen name
        // is written back into templ.
        file_t f = make_temp(templ, 4, "w+");
        ASSERT_TRUE(f);
        // 13 is 3 for "\p_", 6 for the X run and 4 for ".tmp". The backslash is still there
        // afterwards: only the X run changes, and host_path is needed before the host calls.
        ASSERT_EQ(templ.size(), dir.path().size() + 13);
        EXPECT_EQ(templ.substr(0, dir.path().size() + 3), dir.path() + "\\p_");
        EXPECT_EQ(templ.substr(templ.size() - 4), ".tmp");
        EXPECT_NE(templ.substr(templ.size() - 10, 6), "XXXXXX");
        EXPECT_EQ(host_mode(host_path(templ)), 0600u);
        names.insert(templ);
    }
    // The set drops duplicates, so three entries mean three different names.
    EXPECT_EQ(names.size(), 3u);

    std::string bare = dir.path() + "/e_XXXXXX";
    ASSERT_TRUE(make_temp(bare, 0, "w"));
    EXPECT_EQ(bare.substr(0, bare.size() - 6), dir.path() + "/e_");
    EXPECT_NE(bare.substr(bare.size() - 6), "XXXXXX");
    EXPECT_EQ(host_mode(bare), 0600u);
}

TEST(make_temp_test, refuses_a_template_without_six_x) {
    scratch_dir_t dir;
    // The six characters before the suffix must all be X. For "p_XXXXXX.tmp", suffix 0 looks at
    // "XX.tmp" and suffix 5 at "_XXXXX", so both fail; 7 reaches past the X run into the slash.
    // The pairs are copied because make_temp takes a string it may change.
    for (auto [templ, suffix] : std::vector<std::pair<std::string, int>>{
             {"", 0}, {dir / "XXXXX", 0}, {dir / "p_XXXXXX.tmp", 0}, {dir / "p_XXXXXX.tmp", 5},
             {dir / "XXXXXX", -1}, {dir / "XXXXXX", 7}}) {
        std::string before = templ;
        errno = 0;
        EXPECT_FALSE(make_temp(templ, suffix, "w")) << templ << " " << suffix;
        EXPECT_EQ(errno, EINVAL);
        // A refused template keeps its text, so the caller can still report it.
        EXPECT_EQ(templ, before);
    }
}

struct line_row_t {
    std::string content;
    std::size_t max;
    std::vector<std::string> lines;
};

// Collects lines until read_line returns false. The "stale" start value shows that the failing
// call empties the string, even when the file has no line at all. The ferror check tells the end
// of the file from a read error.
std::vector<std::string> lines_of(const std::string& host, std::size_t max) {
    file_t f = open_stream(host, "r");
    std::vector<std::string> lines;
    std::string line = "stale";
    while (read_line(f.get(), line, max)) lines.push_back(line);
    EXPECT_EQ(line, "");
    EXPECT_FALSE(std::ferror(f.get()));
    return lines;
}

// Returns void because the ASSERT macros need it. A failure leaves only this helper, and the
// calling test goes on.
void write_file(const std::string& host, const std::string& content) {
    file_t f = open_stream(host, "w");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), f.get()), content.size());
    ASSERT_EQ(f.close(), 0);
}

TEST(read_line_test, table) {
    using namespace std::string_literals;
    const std::string long_line = std::string(100000, 'a') + "\n";
    const std::vector<line_row_t> rows = {
        // Edges: empty file, empty lines, no final newline.
        {"", 512, {}},
        {"\n", 512, {"\n"}},
        {"\n\n", 512, {"\n", "\n"}},
        {"abc", 512, {"abc"}},
        {"a\nbc", 512, {"a\n", "bc"}},
        // NUL bytes stay inside the line.
        {"a\0b\n\0\n\0"s, 512, {"a\0b\n"s, "\0\n"s, "\0"s}},
        // CR LF is kept as it is; a lone CR ends no line.
        {"a\r\nb\r\n", 512, {"a\r\n", "b\r\n"}},
        {"a\rb\n", 512, {"a\rb\n"}},
        // Longer than max: pieces of max bytes, the line end in the last.
        {"abcdefgh\n", 4, {"abcd", "efgh", "\n"}},
        {"abc\n", 4, {"abc\n"}},
        {"abcd\n", 4, {"abcd", "\n"}},
        {"abcde", 4, {"abcd", "e"}},
        {"ab\ncd", 1, {"a", "b", "\n", "c", "d"}},
        {std::string(511, 'x') + "\n", 512, {std::string(511, 'x') + "\n"}},
        {std::string(512, 'x') + "\n", 512, {std::string(512, 'x'), "\n"}},
        // Across the stream's buffer: whole when max allows.
        {long_line + "b\n", 200000, {long_line, "b\n"}},
    };
    scratch_dir_t dir;
    for (const line_row_t& row : rows) {
        // Mode "w" truncates, so each row replaces the content of the one before.
        write_file(dir / "f", row.content);
        EXPECT_EQ(lines_of(dir / "f", row.max), row.lines) << "max " << row.max;
    }
    write_file(dir / "f", long_line);
    std::vector<std::string> pieces = lines_of(dir / "f", 512);
    // The file has 100001 bytes. 195 pieces of 512 take 99840 of them, which leaves 160 letters
    // and the newline for piece 196.
    ASSERT_EQ(pieces.size(), 196u);
    EXPECT_EQ(pieces[0], std::string(512, 'a'));
    EXPECT_EQ(pieces[195], std::string(100000 - 195 * 512, 'a') + "\n");
}

TEST(read_line_test, after_a_pushed_back_byte) {
    scratch_dir_t dir;
    write_file(dir / "f", "first\nsecond\n");
    file_t f = open_stream(dir / "f", "r");
    std::string line;
    ASSERT_TRUE(read_line(f.get(), line, 512));
    ASSERT_EQ(std::fgetc(f.get()), 's');
    // Another byte than the one read goes into stdio's push-back area.
    ASSERT_EQ(std::ungetc('S', f.get()), 'S');
    ASSERT_TRUE(read_line(f.get(), line, 512));
    // The pushed-back byte must come first and the buffered rest of the line after it, with
    // nothing lost or repeated between the two.
    EXPECT_EQ(line, "Second\n");
    EXPECT_FALSE(read_line(f.get(), line, 512));
}

TEST(file_t_test, a_failed_write_fails_the_close) {
    file_t small = open_stream("/dev/full", "w");
    ASSERT_TRUE(small);
    // One byte only reaches the stream's buffer, so this call succeeds and the full device shows
    // at the flush inside close.
    std::fputs("x", small.get());
    errno = 0;
    EXPECT_EQ(small.close(), -1);
    EXPECT_EQ(errno, ENOSPC);
    // The stream is given up even when its close fails, so a file_t must not be used or closed
    // again after the error.
    EXPECT_FALSE(small);

    // More than a buffer: the write fails first, the close must still report it.
    file_t big = open_stream("/dev/full", "w");
    ASSERT_TRUE(big);
    // 65536 bytes do not wait in the buffer, so the error occurs during fwrite, whose result is
    // left unchecked here on purpose: close alone has to tell.
    std::string block(1 << 16, 'x');
    std::fwrite(block.data(), 1, block.size(), big.get());
    EXPECT_EQ(big.close(), -1);

    // Closing an empty file_t is an error with its own errno, not a silent success.
    file_t none;
    errno = 0;
    EXPECT_EQ(none.close(), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(file_t_test, a_directory_does_not_open) {
    scratch_dir_t dir;
    // On Linux a plain fopen of a directory with "r" succeeds and only the read fails, so "r" is
    // the case where open_stream itself must notice.
    for (const char* mode : {"r", "r+", "a"}) {
        errno = 0;
        EXPECT_FALSE(open_stream(dir.path(), mode)) << mode;
        EXPECT_EQ(errno, EISDIR) << mode;
    }
}

TEST(file_t_test, streams_are_not_inherited) {
    scratch_dir_t dir;
    file_t f = open_stream(dir / "f", "w");
    ASSERT_TRUE(f);
    // The flag closes the descriptor at exec. It is checked once for each of the three ways to get
    // a stream.
    EXPECT_NE(fcntl(fileno(f.get()), F_GETFD) & FD_CLOEXEC, 0);
    std::string templ = dir / "XXXXXX";
    file_t t = make_temp(templ, 0, "w");
    ASSERT_TRUE(t);
    EXPECT_NE(fcntl(fileno(t.get()), F_GETFD) & FD_CLOEXEC, 0);
    file_t e = create_exclusive(dir / "e", "w");
    ASSERT_TRUE(e);
    EXPECT_NE(fcntl(fileno(e.get()), F_GETFD) & FD_CLOEXEC, 0);
}

// A lock taken on an open file only protects what its name still leads to.
TEST(same_file_test, follows_the_name_not_the_size) {
    scratch_dir_t dir;
    write_file(dir / "f", "12345");
    // Append mode does not truncate, so f keeps its 5 bytes and equals g in size and content. Only
    // the file's identity can tell them apart.
    file_t f = open_stream(dir / "f", "a");
    ASSERT_TRUE(f);
    EXPECT_TRUE(same_file(f.get(), dir / "f"));
    write_file(dir / "g", "12345");
    EXPECT_FALSE(same_file(f.get(), dir / "g"));
    // Now the name leads to what was g, while the open stream still holds the old file, which has
    // no name left.
    ASSERT_EQ(rename((dir / "g").c_str(), (dir / "f").c_str()), 0);
    EXPECT_FALSE(same_file(f.get(), dir / "f"));
    ASSERT_EQ(unlink((dir / "f").c_str()), 0);
    // A name that leads nowhere counts as a different file, not as a match.
    EXPECT_FALSE(same_file(f.get(), dir / "f"));
}

TEST(file_status_test, reports_kind_size_and_mode) {
    scratch_dir_t dir;
    write_file(dir / "f", "12345");
    ASSERT_EQ(chmod((dir / "f").c_str(), 0640), 0);
    // Set after the write, which would change the modification time again. The two values differ
    // so that swapped fields would show.
    ASSERT_EQ(set_file_times(dir / "f", 1000, 2000), 0);
    auto st = file_status(dir.path() + "\\f");
    ASSERT_TRUE(st);
    EXPECT_TRUE(st->is_regular);
    EXPECT_FALSE(st->is_dir);
    EXPECT_EQ(st->size, 5);
    EXPECT_EQ(st->mode, 0640u);
    EXPECT_EQ(st->atime, 1000);
    EXPECT_EQ(st->mtime, 2000);
    auto d = file_status(dir.path());
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->is_dir);
    errno = 0;
    EXPECT_FALSE(file_status(dir / "none"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(open_descriptors_test, lists_what_is_open_highest_first) {
    scratch_dir_t dir;
    std::string before = open_descriptors_text();
    EXPECT_EQ(before.rfind("open file descriptors:", 0), 0u) << before;
    EXPECT_EQ(before.back(), '\n');
    file_t f = open_stream(dir / "f", "w");
    // The blanks on both sides make the search match a whole number: " 3 " is not found inside "
    // 13 ". A blank always follows, since 0 ends the list.
    std::string fd = " " + std::to_string(fileno(f.get()));
    std::string during = open_descriptors_text();
    EXPECT_NE(during.find(fd + " "), std::string::npos) << during;
    EXPECT_EQ(during.substr(during.size() - 3), " 0\n");
    ASSERT_EQ(f.close(), 0);
    // The text depends only on what is open at the moment, so closing f brings back the first text
    // exactly.
    EXPECT_EQ(open_descriptors_text(), before);
    // Only the descriptors 19 down to 0 are looked at.
    int high = fcntl(0, F_DUPFD, 20);
    ASSERT_GE(high, 20);
    EXPECT_EQ(open_descriptors_text(), before);
    close(high);
}

}  // namespace
}  // namespace pelm::platform
