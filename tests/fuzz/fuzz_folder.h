// What the fuzz targets that need a folder share: a scratch directory of their own (with
// the program's messages going to /dev/null), and bytes loaded as the current folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/core.h"
#include "folder/folder_state.h"
#include "folder/load.h"

namespace fuzz {

inline const std::string& scratch() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelm-fuzz-XXXXXX";
        if (!mkdtemp(templ.data())) std::abort();
        // What the program prints is of no interest here.
        if (!std::freopen("/dev/null", "w", stdout)) std::abort();
        return templ;
    }();
    return dir;
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The working copy's path.
inline std::string working_copy() { return scratch() + "/m_1.tmp"; }

// Makes bytes the current folder, with the core and folder state reset first; whether the
// load succeeded.
inline bool load_bytes(std::string_view bytes) {
    using namespace pelm;
    const std::string folder = scratch() + "/folder";
    const std::string copy = working_copy();
    std::ofstream(folder, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(copy, std::ios::binary | std::ios::trunc);
    core_state = {};
    folder_state = {};
    core_state.tempfile_name = copy;
    core_state.mailfile = folder;
    clear_msg_table();
    return load_folder(folder, LOAD_APPEND) == load_t::loaded;
}

}  // namespace fuzz
