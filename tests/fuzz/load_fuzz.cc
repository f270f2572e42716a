// Any bytes as a folder: the load never crashes, and a successful load leaves records that
// tile the working copy, each beginning with a separator, with every header readable.
#include <cstdint>
#include <string>
#include <string_view>

#include "folder/msg_access.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelm;
    if (!fuzz::load_bytes(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    const std::string text = fuzz::slurp(fuzz::working_copy());
    std::int64_t at = 0;
    for (int i = 0; i < folder_state.msg_cnt; ++i) {
        const message_t& m = folder_state.msg[i];
        if (m.m_offset != at || m.m_size <= 0 || text.compare(m.m_offset, 5, "From ") != 0)
            __builtin_trap();
        at += m.m_size;
        (void)header_field(i, "subject");
        (void)header_field(i, "to");
    }
    if (at != static_cast<std::int64_t>(text.size())) __builtin_trap();
    return 0;
}
