#include "view/flags.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "base/base.h"
#include "folder/folder.h"
#include "text/text.h"

namespace pelm {
namespace {

enum class how_t { replace, add, remove };

// The flag word built from the letters, and how it applies.
struct flag_word_t {
    std::uint32_t bits = 0;
    how_t how = how_t::replace;
};

// Applies one letter; false when it is not a flag letter.
bool take_letter(char c, flag_word_t& w) {
    // Case matters only for p and r, so they are settled here; the second switch folds the other
    // letters to lower case. A sign covers the whole flag word wherever it stands, and the last
    // one wins.
    switch (c) {
    case '+': w.how = how_t::add; return true;
    case '-': w.how = how_t::remove; return true;
    case '\\': return true;
    case 'P': w.bits |= PRESERVE; return true;
    case 'p': w.bits |= PRINTED; return true;
    case 'R': w.bits = (w.bits & ~UNREAD) | OLD; return true;
    case 'r': w.bits |= REPLIED; return true;
    default: break;
    }
    switch (c | 0x20) {
    case 'd': w.bits |= DELETE; return true;
    case 'f': w.bits |= FORWARD; return true;
    // R and n undo each other's bits, so order counts: "Rn" ends as UNREAD alone, "nR" as OLD
    // alone.
    case 'n': w.bits = (w.bits | UNREAD) & ~OLD; return true;
    case 'o': w.bits |= OLD; return true;
    case 's': w.bits |= SAVED; return true;
    case 'u': w.bits |= UNREAD | OLD; return true;
    default: return false;
    }
}

void print_record(int n) {
    const message_t& m = folder_state.msg[n];
    std::string line = "msg " + std::to_string(n + 1) + ": offset: " +
                       std::to_string(static_cast<long long>(m.m_offset)) +
                       ", lines: " + std::to_string(m.m_lines) +
                       ", bytes: " + std::to_string(static_cast<long long>(m.m_size)) + ", flags:";
    static constexpr struct {
        std::uint32_t bit;
        const char* name;
    } names[] = {{UNREAD, " UNREAD"},   {OLD, " OLD"},         {DELETE, " DELETE"},
                 {PRESERVE, " PRESERVE"}, {REPLIED, " REPLIED"}, {SAVED, " SAVED"},
                 {PRINTED, " PRINTED"}, {FORWARD, " FORWARD"}, {UPDATE_STATUS, " UPDATE_STATUS"}};
    for (const auto& f : names)
        if (m.m_flags & f.bit) line += f.name;
    line += "\n\tsent: " + date_ctime(m.m_date_sent) + "\trecv: " + date_ctime(m.m_date_recv);
    print(line);
}

void apply(int n, const flag_word_t& w) {
    if (!(core_state.glob_flags & READ_ONLY)) core_state.glob_flags |= DO_UPDATE;
    if (w.how == how_t::add)
        (void)set_msg_flags(n, w.bits);
    else if (w.how == how_t::remove)
        (void)set_msg_flags(n, 0, w.bits);
    else
        (void)set_msg_flags(n, w.bits, ~w.bits);
}

}  // namespace

int flags_cmd(int argc, argv_t& argv, msg_list_t* list) {
    msg_list_t scratch;
    if (!list) list = &scratch;
    flag_word_t word;
    bool listed = false;
    for (int i = 1; i < argc; ++i) {
        for (char c : argv[i]) {
            if (c == '?') return cmd_help_for("msg_flags");
            if (take_letter(c, word)) continue;
            // Anything else begins a message list.
            std::span<const std::string> rest(argv.data() + i, argv.size() - i);
            int used = get_msg_list(rest, list);
            if (used < 0) return -1;
            if (used == 0) {
                print(std::string("Unknown flag: ") + c + ".  Use flags -? for help\n");
                return -1;
            }
            listed = true;
            i += used - 1;
            break;
        }
    }
    if (!listed && !(core_state.glob_flags & IS_PIPE) && folder_state.current_msg >= 0 &&
        folder_state.current_msg < folder_state.msg_cnt())
        list->set(folder_state.current_msg);
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!list->test(n)) continue;
        if (word.bits != 0)
            apply(n, word);
        else
            print_record(n);
    }
    return 0;
}

}  // namespace pelm
