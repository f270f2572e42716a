#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "text/text.h"

namespace pelm {
namespace {

// Every test here reads text as a UTF-8 terminal would.
class TextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("LC_ALL", "C.UTF-8", 1);
        init_text();
    }
};

struct decode_row {
    const char* raw;
    const char* fallback;
    const char* shown;
};

// ---- RFC 2047 encoded words, raw 8-bit text and what cannot be shown ----

TEST_F(TextTest, HeaderDecoding) {
    ASSERT_TRUE(text_on());
    const decode_row rows[] = {
        // nothing to decode: the text itself, control characters included
        {"", "", ""},
        {"plain \x01 text", "", "plain \x01 text"},
        // Q and B forms, any case, in UTF-8 and ISO-8859-1/-2
        {"=?UTF-8?q?Daud=C3=A9?=", "", "Daud\xC3\xA9"},
        {"=?utf-8?B?RGF1ZMOp?=", "", "Daud\xC3\xA9"},
        {"=?ISO-8859-1?Q?Andr=E9_P?=", "", "Andr\xC3\xA9 P"},
        {"=?iso-8859-2?q?=A3=F3d=BC?=", "", "\xC5\x81\xC3\xB3\x64\xC5\xBA"},
        // adjacent words join; a character split across two words survives
        {"=?UTF-8?Q?a?= =?UTF-8?Q?b?=", "", "ab"},
        {"=?utf-8?q?x=C3?= =?utf-8?q?=A9?=", "", "x\xC3\xA9"},
        {"=?UTF-8?Q?a?= b =?UTF-8?Q?c?=", "", "a b c"},
        // broken words stay as they are; an unknown charset is read as UTF-8
        {"=?UTF-8?Q?no_end", "", "=?UTF-8?Q?no_end"},
        {"=?x-unknown?Q?caf=E9?=", "", "caf?"},
        {"=?x-unknown?Q?caf=C3=A9?=", "", "caf\xC3\xA9"},
        // bytes that are not valid UTF-8: the declared charset, else "?" each
        {"caf\xE9", "iso-8859-1", "caf\xC3\xA9"},
        {"caf\xE9", "", "caf?"},
        {"caf\xE9", "no-such-charset", "caf?"},
        {"caf\xC3\xA9", "iso-8859-1", "caf\xC3\xA9"},
        // decoded control characters cannot drive the terminal
        {"=?UTF-8?Q?a=1B[2Jb?=", "", "a?[2Jb"},
        {"=?UTF-8?Q?a=C2=9Bb?=", "", "a?b"},
        {"=?UTF-8?Q?a=0Ab?=", "", "a?b"},
    };
    for (const decode_row& r : rows)
        EXPECT_EQ(shown_header(r.raw, r.fallback), r.shown) << r.raw;
}

TEST_F(TextTest, HostileHeaders) {
    // A charset name of 10,000 characters and an encoded word of 1 MB.
    std::string long_name = "=?" + std::string(10000, 'x') + "?Q?caf=E9?=";
    EXPECT_EQ(shown_header(long_name), "caf?");
    std::string big = "=?UTF-8?Q?" + std::string(1 << 20, 'a') + "?=";
    EXPECT_EQ(shown_header(big), std::string(1 << 20, 'a'));
}

// ---- Address lists in replies, and header text going out ----

TEST_F(TextTest, AddressLists) {
    // A decoded comma must not part one address into two.
    EXPECT_EQ(shown_address_list("=?UTF-8?Q?Doe=2C_John?= <j@x>"), "\"Doe, John\" <j@x>");
    EXPECT_EQ(shown_address_list("=?ISO-8859-1?Q?Andr=E9?= <a@x>, b@y"), "Andr\xC3\xA9 <a@x>, b@y");
    EXPECT_EQ(shown_address_list("bob@x (Bob)"), "bob@x (Bob)");
}

TEST_F(TextTest, EncodedOutput) {
    EXPECT_EQ(encoded_header("plain subject", false), "plain subject");
    EXPECT_EQ(encoded_header("Gr\xC3\xBC\xC3\x9F" "e", false), "=?UTF-8?b?R3LDvMOfZQ==?=");
    EXPECT_EQ(encoded_header("Andr\xC3\xA9 <a@x>, b@y", true), "=?UTF-8?b?QW5kcsOp?= <a@x>, b@y");
    EXPECT_EQ(shown_header(encoded_header("caf\xC3\xA9 cr\xC3\xA8me", false)), "caf\xC3\xA9 cr\xC3\xA8me");
}

TEST_F(TextTest, ContentTypeCharset) {
    EXPECT_EQ(content_type_charset("text/plain; charset=\"ISO-8859-1\""), "ISO-8859-1");
    EXPECT_EQ(content_type_charset("text/plain; format=flowed; CHARSET=utf-8"), "utf-8");
    EXPECT_EQ(content_type_charset("text/plain"), "");
    EXPECT_EQ(content_type_charset(""), "");
}

// ---- Terminal cells and cuts on character boundaries ----

struct cells_row {
    const char* text;
    std::size_t cells;
    std::size_t cut_at_3;  // bytes kept by a cut to 3 cells
};

TEST_F(TextTest, Cells) {
    const cells_row rows[] = {
        {"", 0, 0},
        {"abcd", 4, 3},
        {"\xC3\xA9t\xC3\xA9", 3, 5},                 // accented: one cell each
        {"\xE6\x97\xA5\xE6\x9C\xAC", 4, 3},         // wide: two cells, never split
        {"e\xCC\x81\xCC\x81xyz", 4, 7},             // combining marks stay with their base
        {"a\xFF\xFE", 3, 3},                         // bad bytes: one cell each
        {"ab\xE6\x97", 4, 3},                        // a cut-off character: bytes
    };
    for (const cells_row& r : rows) {
        EXPECT_EQ(text_cells(r.text), r.cells) << r.text;
        EXPECT_EQ(cut_to_cells(r.text, 3), r.cut_at_3) << r.text;
    }
    EXPECT_EQ(cut_to_bytes("a\xE6\x97\xA5", 3), 1u);
    EXPECT_EQ(cut_to_bytes("a\xE6\x97\xA5", 4), 4u);
}

// Line ends in blocks: every position of a 64-byte block, NUL and CR beside LF, and
// lengths around the block size that leave a tail.
TEST(LineEnds, MasksAndCounts) {
    for (int at = 0; at < 64; ++at) {
        std::string block(64, 'x');
        block[static_cast<std::size_t>(at)] = '\n';
        block[static_cast<std::size_t>((at + 7) % 64)] = '\0';
        if ((at + 7) % 64 == at) block[static_cast<std::size_t>(at)] = '\n';
        EXPECT_EQ(lf_mask64(block.data()), std::uint64_t{1} << at) << at;
    }
    EXPECT_EQ(lf_mask64(std::string(64, '\n').data()), ~std::uint64_t{0});
    EXPECT_EQ(lf_mask64(std::string(64, '\r').data()), 0u);
    for (std::size_t len : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 200u}) {
        std::string text;
        std::size_t want = 0;
        for (std::size_t i = 0; i < len; ++i) {
            bool lf = i % 3 == 0 || i % 64 == 63;
            text += lf ? '\n' : i % 5 == 0 ? '\0' : 'a';
            want += lf;
        }
        EXPECT_EQ(count_lf(text), want) << len;
    }
}

}  // namespace
}  // namespace pelm
