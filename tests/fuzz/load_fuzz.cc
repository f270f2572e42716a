// Any bytes as a folder: the load never crashes, and a successful load leaves records that
// tile the working copy, each beginning with a separator, with every header readable.
// Read loosely, the messages kept split the same way when read again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folder/msg_access.h"
#include "fuzz_folder.h"

namespace {

// A first load of bytes as the folder; the working copy's text after it, or none when the
// load failed.
std::optional<std::string> load_bytes(const std::string& bytes) {
    using namespace pelm;
    if (!fuzz::load_bytes(bytes)) return std::nullopt;
    const std::string text = fuzz::slurp(fuzz::working_copy());
    std::int64_t at = 0;
    for (int i = 0; i < folder_state.msg_cnt(); ++i) {
        const message_t& m = folder_state.msg[i];
        if (m.m_offset != at || m.m_size <= 0 || text.compare(m.m_offset, 5, "From ") != 0)
            __builtin_trap();
        at += m.m_size;
        (void)header_field(i, "subject");
        (void)header_field(i, "to");
    }
    if (at != static_cast<std::int64_t>(text.size())) __builtin_trap();
    return text;
}

// The message boundaries of the table just loaded.
std::vector<std::int64_t> boundaries() {
    std::vector<std::int64_t> b;
    for (int i = 0; i < pelm::folder_state.msg_cnt(); ++i) b.push_back(pelm::folder_state.msg[i].m_offset);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)load_bytes(bytes);
    // A line of one blank first: the separator rule refuses the file and the loose reading
    // takes it. Read again, what it kept must split into the same messages, as a folder
    // written back and opened again does.
    std::optional<std::string> copy = load_bytes(" \n" + bytes);
    if (!copy || pelm::folder_state.msg_cnt() == 0) return 0;
    if (!pelm::folder_state.loose || pelm::folder_state.msg_cnt() >= pelm::MAXMSGS - 2) return 0;
    const std::vector<std::int64_t> first = boundaries();
    std::optional<std::string> again = load_bytes(" \n" + *copy);
    if (!again || *again != *copy || boundaries() != first) __builtin_trap();
    return 0;
}
