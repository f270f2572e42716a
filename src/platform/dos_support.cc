/*
 * Builds words for a shell command line, bare where plain_char accepts every byte and quoted
 * otherwise, and opens the scratch file.
 */
#include "platform/dos_support.h"

#include <cstdio>

#include "platform/paths.h"

namespace pelm::platform {
namespace {

bool plain_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '_': case '.': case '/': case ':': case '@': case '%': case '+': case '=': case ',':
    case '-':
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string sh_word(std::string_view text) {
    // Empty text must be quoted: bare, it would vanish from the command line instead of standing
    // as an empty argument.
    bool plain = !text.empty();
    for (char c : text) plain = plain && plain_char(c);
    return plain ? std::string(text) : sh_quote(text);
}

std::string sh_host_word(std::string_view path) { return sh_word(host_path(path)); }

file_t open_scratch_file() { return file_t(std::tmpfile()); }

}  // namespace pelm::platform
