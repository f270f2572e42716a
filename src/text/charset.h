// The terminal's character set and conversion into it. Owns the locale's choice (made once
// at start-up) and a small cache of converters; never touches a file or a message.
#pragma once

#include <string>
#include <string_view>

namespace pelm {

// Takes the terminal's character set from the locale. Under the C or POSIX locale text
// services stay off: everything is shown byte for byte.
void init_text();
// Whether text is decoded and converted for the terminal (a locale other than C/POSIX).
bool text_on();
// The terminal's character set name ("" while text services are off).
const std::string& terminal_charset();
bool terminal_utf8();

// Whether text in this charset can be converted (a name the converter knows).
bool charset_known(std::string_view charset);

// Whether two charset names name the same set ("utf8" and "UTF-8", "latin1" and
// "ISO-8859-1").
bool same_charset(std::string_view a, std::string_view b);

// bytes in charset (empty or unknown: taken as the terminal's own) as the terminal shows
// them: a byte that is not valid there becomes "?" and so does a character the terminal
// cannot show. Control characters pass unchanged.
std::string to_terminal(std::string_view bytes, std::string_view charset);

// bytes in charset (as to_terminal) as UTF-8, "?" for each byte not valid in it.
std::string to_utf8(std::string_view bytes, std::string_view charset);
// UTF-8 text in the terminal's set, "?" for each character it cannot show.
std::string utf8_to_terminal(std::string_view utf8);

// Whether bytes hold a byte above 0x7F.
bool has_8bit(std::string_view bytes);

}  // namespace pelm
