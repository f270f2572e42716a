#include "base/base.h"

namespace pelm {

core_state_t core_state;

int msg_list_width = MAXMSGS;

flags_guard_t::flags_guard_t(std::uint32_t bits) : bits_(bits), saved_(core_state.glob_flags) {}

flags_guard_t::~flags_guard_t() {
    core_state.glob_flags = (core_state.glob_flags & ~bits_) | (saved_ & bits_);
}

}  // namespace pelm
