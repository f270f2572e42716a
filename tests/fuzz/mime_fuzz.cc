// Arbitrary bytes as a message for a UTF-8 terminal: the header block and body as shown,
// and every header line decoded; nothing may crash or hang, and the cells of what is
// shown can always be counted and cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        setenv("LC_ALL", "C.UTF-8", 1);
        pelm::init_text();
        return true;
    }();
    (void)ready;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t split = text.find("\n\n");
    std::string_view headers = text.substr(0, split == std::string_view::npos ? text.size() : split + 1);
    std::string_view body = split == std::string_view::npos ? std::string_view() : text.substr(split + 2);
    pelm::shown_message_t shown = pelm::shown_message(headers, body);
    for (const pelm::shown_piece_t& piece : shown.body)
        (void)pelm::cut_to_cells(piece.text, pelm::text_cells(piece.text) / 2);
    std::string line = pelm::shown_header(headers, "iso-8859-1");
    (void)pelm::cut_to_bytes(line, line.size() / 2);
    (void)pelm::shown_address_list(headers);
    (void)pelm::encoded_header(line, true);
    return 0;
}
