// Arbitrary bytes as a date text: every input is parsed or refused, and a parsed value
// always formats back into text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto value = pelm::parse_date(text, 0, 700000000)) {
        (void)pelm::date_to_string(*value, 0);
        (void)pelm::date_ctime(*value);
    }
    return 0;
}
