// Any bytes as a folder: the load never crashes, and a successful load leaves records that
// tile the working copy, each beginning with a separator, with every header readable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/core.h"
#include "folder/folder_state.h"
#include "folder/load.h"
#include "folder/msg_access.h"

namespace {

const std::string& scratch() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelm-fuzz-XXXXXX";
        if (!mkdtemp(templ.data())) std::abort();
        // The loader's messages are of no interest here.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        return templ;
    }();
    return dir;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelm;
    const std::string folder = scratch() + "/folder";
    const std::string copy = scratch() + "/m_1.tmp";
    std::ofstream(folder, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::ofstream(copy, std::ios::binary | std::ios::trunc);
    core_state = {};
    folder_state = {};
    core_state.tempfile_name = copy;
    core_state.mailfile = folder;
    clear_msg_table();
    if (load_folder(folder, LOAD_APPEND) != 1) return 0;
    const std::string text = slurp(copy);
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
    return 0;
}
