// Small character and string tests shared by the parsers: byte tests in the C locale,
// never the host's, so that a folder reads the same everywhere. Pure, header only.
#pragma once

#include <string>
#include <string_view>

namespace pelm {

// A copy of text with A-Z lowered; every other byte as it was.
inline std::string lower_case(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

}  // namespace pelm
