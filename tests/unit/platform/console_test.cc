// Keys: escape sequences of Linux terminals to DOS scan codes, and read_key on a
// terminal and on other input.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace pelm::platform {
namespace {

constexpr int INCOMPLETE = -100;  // the row expects *complete false
constexpr int NO_SEQUENCE = -1;
constexpr int NO_KEY = 0;

struct escape_row_t {
    std::string seq;  // the bytes after ESC
    int expected;     // scan code, NO_KEY, NO_SEQUENCE or INCOMPLETE
};

TEST(translate_escape_test, table) {
    const std::vector<escape_row_t> rows = {
        // Edges: nothing yet, starts of sequences.
        {"", INCOMPLETE},
        {"[", INCOMPLETE},
        {"O", INCOMPLETE},
        {"[1", INCOMPLETE},
        {"[15", INCOMPLETE},
        {"[1;", INCOMPLETE},
        {"[1;5", INCOMPLETE},
        {"[[", INCOMPLETE},
        {"O5", INCOMPLETE},
        // No escape sequence: ESC stands alone.
        {"x", NO_SEQUENCE},
        {"\x1b", NO_SEQUENCE},
        {"\r", NO_SEQUENCE},
        {"[\x01", NO_SEQUENCE},
        {"O\r", NO_SEQUENCE},
        {"[[\x01", NO_SEQUENCE},
        {"[AB", NO_SEQUENCE},
        // Cursor keys, CSI and SS3 (application mode).
        {"[A", 0x48}, {"[B", 0x50}, {"[D", 0x4B}, {"[C", 0x4D},
        {"OA", 0x48}, {"OB", 0x50}, {"OD", 0x4B}, {"OC", 0x4D},
        {"[H", 0x47}, {"[F", 0x4F}, {"OH", 0x47}, {"OF", 0x4F},
        // The "~" keys: VT220 and rxvt Home and End, Ins, Del, PgUp, PgDn.
        {"[1~", 0x47}, {"[7~", 0x47}, {"[4~", 0x4F}, {"[8~", 0x4F},
        {"[2~", 0x52}, {"[3~", 0x53}, {"[5~", 0x49}, {"[6~", 0x51},
        // Function keys: SS3 F1..F4, "~" F1..F12, the Linux console's F1..F5.
        {"OP", 0x3B}, {"OQ", 0x3C}, {"OR", 0x3D}, {"OS", 0x3E},
        {"[11~", 0x3B}, {"[12~", 0x3C}, {"[13~", 0x3D}, {"[14~", 0x3E}, {"[15~", 0x3F},
        {"[17~", 0x40}, {"[18~", 0x41}, {"[19~", 0x42}, {"[20~", 0x43}, {"[21~", 0x44},
        {"[23~", 0x85}, {"[24~", 0x86},
        {"[[A", 0x3B}, {"[[B", 0x3C}, {"[[C", 0x3D}, {"[[D", 0x3E}, {"[[E", 0x3F},
        // Modifiers are ignored.
        {"[1;5A", 0x48}, {"[1;2D", 0x4B}, {"[3;5~", 0x53}, {"[15;2~", 0x3F},
        {"[1;2P", 0x3B}, {"O5P", 0x3B}, {"[24;5~", 0x86},
        // Complete sequences of no DOS key are dropped.
        {"[Z", NO_KEY}, {"[E", NO_KEY}, {"[G", NO_KEY}, {"OE", NO_KEY}, {"Oj", NO_KEY},
        {"[9~", NO_KEY}, {"[16~", NO_KEY}, {"[22~", NO_KEY}, {"[25~", NO_KEY},
        {"[200~", NO_KEY}, {"[[Z", NO_KEY}, {"O~", NO_KEY},
        {"[" + std::string(14, '1'), INCOMPLETE},
        {"[" + std::string(15, '1'), NO_KEY},
    };
    for (const escape_row_t& row : rows) {
        bool complete = true;
        int code = translate_escape(row.seq, &complete);
        if (row.expected == INCOMPLETE) {
            EXPECT_FALSE(complete) << "ESC " << row.seq;
            EXPECT_EQ(code, 0) << "ESC " << row.seq;
        } else {
            EXPECT_TRUE(complete) << "ESC " << row.seq;
            EXPECT_EQ(code, row.expected) << "ESC " << row.seq;
        }
    }
}

// Standard input replaced by another descriptor for the object's lifetime.
class stdin_from_t {
public:
    explicit stdin_from_t(int fd) : saved_(dup(STDIN_FILENO)) { dup2(fd, STDIN_FILENO); }
    ~stdin_from_t() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    stdin_from_t(const stdin_from_t&) = delete;
    stdin_from_t& operator=(const stdin_from_t&) = delete;

private:
    int saved_;
};

std::vector<int> keys_until_end(int fd) {
    stdin_from_t in(fd);
    std::vector<int> keys;
    for (int k = read_key(); k >= 0; k = read_key()) keys.push_back(k);
    return keys;
}

TEST(read_key_test, other_input_comes_as_it_is) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const char input[] = "a\r\n\x1b[A\0z";
    const std::string bytes(input, sizeof input - 1);
    ASSERT_EQ(write(p[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(p[1]);
    EXPECT_EQ(keys_until_end(p[0]), (std::vector<int>{'a', '\r', '\n', 27, '[', 'A', 0, 'z'}));
    close(p[0]);
}

TEST(read_key_test, terminal_keys_are_translated) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios t;
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &t), 0);
    // CR, NUL, keys (editing keys apart from function keys), an unknown sequence, ESC before a plain letter, ESC ESC and a key,
    // a lone ESC last (nothing follows it), then the end of input.
    const char typed[] = "x\r\0\x1b[A\x1bOP\x1b[15~\x1b[Z\x1bq\x1b\x1b[3~\x1b";
    const std::string bytes(typed, sizeof typed - 1);
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    stdin_from_t in(slave);
    std::vector<int> keys;
    for (int i = 0; i < 10; ++i) keys.push_back(read_key());
    EXPECT_EQ(keys, (std::vector<int>{'x', '\n', EDIT_KEY + 0x48, 0x3B, 0x3F, 27, 'q', 27,
                                     EDIT_KEY + 0x53, 27}));
    close(master);
    close(slave);
}

TEST(console_test, raw_and_cooked_do_nothing_without_a_terminal) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    stdin_from_t in(p[0]);
    console_raw();
    EXPECT_FALSE(console_is_raw());
    console_cooked();
    EXPECT_FALSE(console_is_raw());
    close(p[0]);
    close(p[1]);
}

}  // namespace
}  // namespace pelm::platform
