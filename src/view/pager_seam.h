// Paged output for listings and help texts: the internal pager of message viewing,
// started before the first line and ended after the last.
#pragma once

#include <optional>
#include <string_view>

#include "view/view.h"

namespace pelm {

inline void pager_start() { do_pager(std::nullopt, 1); }
// 0, or -1 when the user quit and the caller should stop sending.
inline int pager_text(std::string_view text) { return do_pager(text, 0); }
inline void pager_end() { do_pager(std::nullopt, 0); }

}  // namespace pelm
