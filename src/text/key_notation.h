// Key notation: the backslash escapes in which keys and key-map texts are written, and
// the way back for listings and saved settings. Pure.
#pragma once

#include <string>
#include <string_view>

namespace pelm {

// Turns the notation in text into the characters it stands for, in place: \E, \b, \f,
// \n, \r, \t, \\, \C plus a letter or one of [\]^_?~/, and \ with one to three octal
// digits (1 to 255). Anything else, a lone backslash at the end included, stays as written.
void decode_keys(std::string& text);

enum class key_form_t {
    backslash,  // other control characters as "\C" and a letter (saving, expansions)
    caret,      // other control characters as "^" and a letter (map keys in listings)
};
// The notation of text: newline, CR, tab and ESC as \n, \r, \t, \E; other control
// characters in the chosen form; everything else, the backslash included, unchanged.
std::string encode_keys(std::string_view text, key_form_t form);

// The letter a control character (below 32, or 127) is shown with: code + 64, "?" for 127.
char control_letter(unsigned char c);
bool is_control(unsigned char c);

}  // namespace pelm
