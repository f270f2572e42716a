#include "dos/debug_cmd.h"

#include <cstdint>
#include <string>

#include "base/base.h"

namespace pelm {

// The result lies between -128 and 127: 200 gives -56, 300 wraps to 44, and -1 passes through 255
// back to -1.
int debug_level_of(std::string_view word) {
    std::size_t i = 0;
    while (i < word.size() && (word[i] == ' ' || word[i] == '\t')) ++i;
    bool negative = i < word.size() && word[i] == '-';
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
    // Only the low 8 bits are kept, so the sum is taken modulo 256 and never overflows.
    unsigned value = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
        value = (value * 10 + static_cast<unsigned>(word[i] - '0')) & 0xffu;
    // The mask matters for zero, where 256 - 0 must become 0 again.
    if (negative) value = (256u - value) & 0xffu;
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
}

// Without a word, a level other than 0, such as 5, goes to 0 and not to 1.
int debug_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1)
        core_state.debug = debug_level_of(argv[1]);
    else
        core_state.debug = core_state.debug == 0 ? 1 : 0;
    print("debugging value: " + std::to_string(core_state.debug) + "\n");
    return 0;
}

}  // namespace pelm
