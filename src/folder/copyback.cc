#include "folder/copyback.h"

#include <cerrno>

#include "core/core.h"
#include "folder/folder_state.h"
#include "platform/platform.h"

namespace pelm {

int copyback(const char*) { return 1; }

int folder_changed() {
    bool in_spool = core_state.mailfile == core_state.spool_mailbox;
    auto spool = platform::file_status(core_state.spool_mailbox);
    if (spool)
        folder_state.spool_size = spool->size;
    else if (in_spool)
        return 0;
    if (core_state.mailfile.empty() || (core_state.glob_flags & IS_SENDING)) return 0;
    std::int64_t size = 0;
    if (in_spool) {
        size = spool->size;
    } else {
        auto st = platform::file_status(core_state.mailfile);
        if (!st) {
            if (errno != ENOENT) sys_error("Unable to stat " + core_state.mailfile);
            return 0;
        }
        size = st->size;
    }
    if (size == folder_state.folder_size) return 0;
    folder_state.folder_size = size;
    return 1;
}

}  // namespace pelm
