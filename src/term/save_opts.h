// saveopts: the settings written out as an init file of commands that source reads back.
// Reads the settings lists; the file is replaced only once the new text is whole in a
// temporary file beside it.
#pragma once

#include <string>
#include <string_view>

#include "base/base.h"

namespace pelm {

// How a name or value is written into an init file so that reading the file back gives
// it unchanged. With quoting, the usual form: enclosed in the quote kind its first quote
// character is not, else in apostrophes when it holds a blank, tab, ";" or "|", else bare;
// without quoting, bare (the text is then read back as words joined by single blanks, so
// such blanks may stay). after_blank: the text follows a blank on its line (a leading "~"
// would then be expanded). When that form would not read back as it is (both quote kinds,
// "$", "#", a last backslash, ...), apostrophe-quoted pieces joined by "'" in double
// quotes are written instead.
std::string init_file_word(std::string_view text, bool quoting, bool after_blank);

// The init-file text for the current settings: variables, own headers, mail aliases,
// alternates, ignored headers, command aliases, function keys, line and composition key
// maps, each section under its comment heading, empty ones left out; cwd is not written.
std::string saved_settings();

// saveopts [file]: writes saved_settings() to file, or to the user's init file (PELMRC,
// MAILRC, ~/pelm.rc, ~/no_alt_mail_file, else ~/pelm.rc), asking before it replaces one.
// 0 after "All variables and options saved in %s\n"; -1 when the name cannot be used, the
// file cannot be made or the write fails (the old file is then unchanged); -2 for a
// directory; -3 when the user keeps the old file. A line too long for the reader is
// written but reported.
int saveopts_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
