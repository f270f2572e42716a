// decode_keys and encode_keys: every escape, the texts that stay as written, both forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/term.h"
#include "text/text.h"

namespace pelm {
namespace {

struct row_t {
    std::string notation;
    std::string keys;
};

// ---- Decoding ----
TEST(DecodeKeysTest, Escapes) {
    const std::vector<row_t> rows = {
        {"", ""},
        {"plain", "plain"},
        {"\\E\\b\\f\\n\\r\\t\\\\", std::string("\x1b\b\f\n\r\t\\")},
        {"\\Ca\\CA\\Cz", "\x01\x01\x1a"},
        {"\\C[\\C\\\\C]\\C^\\C_", "\x1b\x1c\x1d\x1e\x1f"},
        {"\\C?\\C~\\C/", "\x7f\x1e\x1f"},
        {"\\101\\7\\0377x", std::string("A\x07\x1f") + "7x"},
        {"\\377", "\xff"},
    };
    for (const row_t& row : rows) {
        std::string text = row.notation;
        decode_keys(text);
        EXPECT_EQ(text, row.keys) << row.notation;
    }
}

TEST(DecodeKeysTest, TextsThatStayAsWritten) {
    for (std::string notation : {"\\", "a\\", "\\C", "\\C1", "\\C!", "\\q", "\\0", "\\000",
                                 "\\400", "\\8"}) {
        std::string text = notation;
        decode_keys(text);
        EXPECT_EQ(text, notation);
    }
}

// ---- Encoding ----
TEST(EncodeKeysTest, BothForms) {
    std::string keys = std::string("a\n\r\t\x1b\x01\x7f\\") + '\0';
    EXPECT_EQ(encode_keys(keys, key_form_t::backslash), "a\\n\\r\\t\\E\\CA\\C?\\\\C@");
    EXPECT_EQ(encode_keys(keys, key_form_t::caret), "a\\n\\r\\t\\E^A^?\\^@");
}

TEST(EncodeKeysTest, SavedFormDecodesBack) {
    std::string keys = "x\x01\x1f\x7f\x1b\n";
    std::string text = encode_keys(keys, key_form_t::backslash);
    decode_keys(text);
    EXPECT_EQ(text, keys);
}

}  // namespace
}  // namespace pelm
