// Header summaries: the one-line description of a message built from a user format.
// Reads the message through header_field and its record; changes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelm {

// The longest summary line: the text of one 256-byte line buffer.
inline constexpr std::size_t SUMMARY_MAX = 255;

// The summary of message index n laid out by fmt. The first 9 characters are always the
// number ("%4d "), '>' for the current message, the state letter, the reply letter and a
// blank. summary_mode 1 shows a message the user sent as "TO: " and its recipient. The
// text is cut at SUMMARY_MAX characters; trailing blanks and tabs are removed. May print
// the address warnings of the sender's parse.
std::string format_hdr(int n, std::string_view fmt, int summary_mode);

// format_hdr(n, hdr_format, 1): the line listings show, cut to the window's columns when
// standard output is a terminal.
std::string hdr_line(int n);
// Cuts line to columns terminal cells, never inside a character: under a locale other
// than C by the cells of its characters, else a UTF-8 sequence counts once.
void cut_to_columns(std::string& line, std::size_t columns);

}  // namespace pelm
