// Paged output for listings and help texts. The pager belongs to message viewing; until
// it is there these calls write straight to standard output. They keep the pager's shape
// (start, text, end; text gives -1 when the user quit) so that only this file changes.
#pragma once

#include <string_view>

#include "core/core.h"

namespace pelm {

inline void pager_start() {}
// 0, or -1 when the user quit and the caller should stop sending.
inline int pager_text(std::string_view text) {
    print(text);
    return 0;
}
inline void pager_end() { flush_output(); }

}  // namespace pelm
