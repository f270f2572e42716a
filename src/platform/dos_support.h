// Small host services of the DOS-facing commands: shell words that stay readable, and an
// anonymous scratch file.
// Host decisions: a word is left bare for /bin/sh when it holds only characters the shell
// never treats specially, else it is single-quoted; the scratch file is the C library's
// tmpfile(), created exclusively, already unlinked, gone when closed or at exit.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace pelm::platform {

// text as one plain word for /bin/sh: unchanged when it is non-empty and made of letters,
// digits and _ . / : @ % + = , -; otherwise quoted like sh_quote.
std::string sh_word(std::string_view text);
// sh_word of the host form of a program path.
std::string sh_host_word(std::string_view path);

// A new empty file open for update ("w+") that no name reaches; empty with errno set.
file_t open_scratch_file();

}  // namespace pelm::platform
