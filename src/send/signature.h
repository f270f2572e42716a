// The signature and the fortune appended to an outgoing letter, the address-list matcher
// that ties both to the recipients, and write_escaped for literal texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace pelm {

// Writes text to stream with backslash escapes (\n a newline, \t a tab, any other
// character after a backslash as it is; a backslash at the very end is written as it is),
// then one LF, and flushes the stream.
void write_escaped(std::string_view text, std::FILE* stream);
// The text with its backslash escapes taken: \n and \t, any other character after a
// backslash as it is; a backslash at the very end stays.
std::string unescape(std::string_view text);

// 1 when every address of list1 matches at least one pattern of list2 (both texts of
// words separated by blanks and commas), else 0 with the first unmatched address, in
// bang form, copied into *out when out is given. A list that cannot be split into words
// (empty, or an unmatched quote) has no words: for list1 that gives 1.
int compare_addr_lists(std::string_view list1, std::string_view list2, std::string* out);

// Appends to the end of letter what SIGN and DO_FORTUNE in send_flags ask for. recipients
// are the bare addresses of the To and Cc lists joined with ", "; nothing is added when
// it is blank. Every failure is reported here and never stops the letter.
void sign_letter(std::string_view recipients, std::uint32_t send_flags, std::FILE* letter);

}  // namespace pelm
