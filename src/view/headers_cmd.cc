#include "view/headers_cmd.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/base.h"
#include "folder/folder.h"
#include "platform/signals.h"
#include "settings/settings.h"
#include "folder/summary.h"
#include "view/view.h"

namespace pelm {

headers_state_t headers_state;

namespace {

enum class direction_t { forwards, backwards };

// While a listing runs an interrupt only notes WAS_INTR (interrupt_note_guard_t), so the
// listing ends after the line it is writing instead of halfway through a screen.

bool interrupted() {
    note_interrupt();
    return core_state.glob_flags & WAS_INTR;
}

// The summary lines of one listing, printed as they are made: a listing is as long as
// screen asks, so it is not paged. Nothing is printed while the output feeds a pipe.
class listing_t {
public:
    listing_t() : shown_(!(core_state.glob_flags & DO_PIPE)) {
        // Many summaries: their header blocks come from one mapping of the working copy.
        if (shown_) map_.emplace();
    }
    listing_t(const listing_t&) = delete;
    listing_t& operator=(const listing_t&) = delete;

    void show(int n) {
        if (shown_) print(hdr_line(n) + "\n");
    }

private:
    bool shown_;
    std::optional<working_copy_map_t> map_;
};

// ---- Flag selections ----

struct flag_name_t {
    std::uint32_t bit;
    const char* name;
};
constexpr flag_name_t flag_names[] = {
    {UNREAD, "UNREAD"},   {OLD, "OLD"},         {DELETE, "DELETE"},   {PRESERVE, "PRESERVE"},
    {REPLIED, "REPLIED"}, {SAVED, "SAVED"},     {PRINTED, "PRINTED"}, {FORWARD, "FORWARD"},
    {UPDATE_STATUS, "UPDATE_STATUS"},
};

// Used for debug output: the decimal value, then the names in table order, as in "[OLD DELETE]";
// no bits give "0 []".
std::string flags_text(std::uint32_t bits) {
    std::string out = std::to_string(bits) + " [";
    bool first = true;
    for (const flag_name_t& f : flag_names) {
        if (!(bits & f.bit)) continue;
        if (!first) out += ' ';
        out += f.name;
        first = false;
    }
    return out + "]";
}

// The bits a selection letter looks at; 'a' looks at none.
std::optional<std::uint32_t> selection_bits(char letter) {
    switch (letter) {
    // An optional holding 0 is still a valid answer; callers must test for presence, not for a
    // nonzero value.
    case 'a': return 0;
    case 'n': case 'u': return UNREAD;
    case 'o': return OLD;
    case 'd': return DELETE;
    case 'p': return PRESERVE;
    case 'r': return REPLIED;
    case 's': return SAVED;
    default: return std::nullopt;
    }
}

// The letter must already have passed selection_bits, since the result is dereferenced unchecked.
// A message with both UNREAD and OLD matches u but not n.
bool selected(char letter, std::uint32_t f) {
    if (letter == 'a') return true;
    if (letter == 'n') return (f & UNREAD) && !(f & OLD);
    return f & *selection_bits(letter);
}

int select_by_flags(std::string_view letters, msg_list_t* list) {
    // The last letter decides; any letter that is not one of them refuses the whole word.
    char chosen = 0;
    for (char c : letters) {
        if (!selection_bits(c)) {
            chosen = 0;
            break;
        }
        chosen = c;
    }
    if (chosen == 0) {
        print("choose from n,u,o,d,r,s,p or a");
        return -1;
    }
    bool debug = core_state.debug != 0;
    if (debug) print("choosing messages with flags: " + flags_text(*selection_bits(chosen)) + "\n");
    bool piped = core_state.glob_flags & IS_PIPE;
    listing_t listing;
    for (int i = 0; i < folder_state.msg_cnt(); ++i) {
        if (piped && !list->test(i)) continue;
        std::uint32_t f = folder_state.msg[i].m_flags;
        if (selected(chosen, f)) {
            list->set(i);
            listing.show(i);
        } else {
            list->reset(i);
            if (debug) print("msg[" + std::to_string(i) + "].m_flags: " + flags_text(f) + "\n");
        }
    }
    return 0;
}

// ---- The listing ----

int screen_entry(int i) {
    const std::vector<int>& s = headers_state.last_screen;
    // Before the first listing the vector is empty, so the remembered screen counts as starting at
    // message index 0.
    return i >= 0 && i < static_cast<int>(s.size()) ? s[i] : 0;
}

bool starts_number(std::string_view arg) {
    return !arg.empty() && ((arg[0] >= '0' && arg[0] <= '9') || arg[0] == '^' || arg[0] == '$' ||
                            arg[0] == '.');
}

// Where a listing without a number starts: around the current message when it is off the
// last screen, else where the last screen began.
int remembered_start(bool has_arg, int screen) {
    const headers_state_t& st = headers_state;
    int cur = folder_state.current_msg;
    if (cur < screen_entry(0) || cur > screen_entry(st.last_screen_size - 1) ||
        (screen != st.last_screen_size && std::abs(cur - st.hdr_start) > screen))
        return cur;
    if (has_arg && st.hdr_start < folder_state.msg_cnt()) return st.hdr_start;
    return screen_entry(0) >= folder_state.msg_cnt() ? cur : screen_entry(0);
}

// A full screen of visible messages from hdr_start, reaching back when the end is near.
int forward_start(int hdr_start, int screen, bool (*visible)(int)) {
    int count = 0;
    for (int i = hdr_start; i < folder_state.msg_cnt() && count < screen; ++i)
        if (visible(i)) ++count;
    if (count >= screen) return hdr_start;
    int start = hdr_start;
    for (int i = hdr_start - 1; i >= 1 && count < screen; --i)
        if (visible(i)) {
            ++count;
            start = i;
        }
    return count < screen ? 0 : start;
}

// The screen of visible messages that ends where the last screen began.
int backward_start(int hdr_start, int screen, bool (*visible)(int)) {
    int count = 0;
    int last = hdr_start;
    for (int i = hdr_start; i >= 1 && count < screen; --i)
        if (visible(i)) {
            ++count;
            last = i;
        }
    // The count includes hdr_start itself, which belongs to the old screen, so the result lies one
    // further back. With all messages visible, hdr_start 20 and a screen of 10, the scan ends at
    // 11 and the new screen is 10 to 19.
    return count < screen ? 0 : last - 1;
}

bool any_visible(int) { return true; }
bool undeleted(int i) { return !(folder_state.msg[i].m_flags & DELETE); }

void list_from(int start, int screen, bool skip_deleted, msg_list_t* list) {
    headers_state_t& st = headers_state;
    if (static_cast<int>(st.last_screen.size()) < screen) st.last_screen.resize(screen, 0);
    listing_t listing;
    int line = 0;
    int i = start;
    for (; i < folder_state.msg_cnt() && line < screen; ++i) {
        if (skip_deleted && !undeleted(i)) continue;
        st.last_screen[line++] = i;
        list->set(i);
        listing.show(i);
        if (interrupted()) {
            ++i;
            break;
        }
    }
    if (i >= folder_state.msg_cnt())
        std::fill(st.last_screen.begin() + line, st.last_screen.begin() + screen,
                  folder_state.msg_cnt() + 1);
}

void print_piped(const msg_list_t& list) {
    listing_t listing;
    for (int i = 0; i < folder_state.msg_cnt(); ++i) {
        if (!list.test(i)) continue;
        listing.show(i);
        if (interrupted()) break;
    }
}

}  // namespace

int headers_cmd(int argc, argv_t& argv, msg_list_t* list) {
    msg_list_t scratch;
    if (!list) list = &scratch;
    const std::string name = argv.empty() ? "headers" : argv[0];
    const bool has_arg = argc > 1;
    const std::string arg = has_arg ? argv[1] : "";
    if (arg == "-?") return cmd_help_for("headers");
    if (folder_state.msg_cnt() == 0) return 0;
    if (!name.empty() && name[0] == ':') return select_by_flags(std::string_view(name).substr(1), list);
    if (!arg.empty() && arg[0] == ':') return select_by_flags(std::string_view(arg).substr(1), list);
    if (arg.starts_with("-H:")) return select_by_flags(std::string_view(arg).substr(3), list);

    interrupt_note_guard_t note;
    headers_state_t& st = headers_state;
    const int screen = settings_state.screen;
    const int msg_cnt = folder_state.msg_cnt();
    direction_t direction = direction_t::forwards;
    if (name == "z-" || (has_arg && arg == "-")) {
        st.hdr_start = std::max(screen_entry(0), 0);
        direction = direction_t::backwards;
    } else if (name == "z+" || (has_arg && arg == "+") || (name == "z" && !has_arg)) {
        st.hdr_start = msg_cnt > screen ? std::min(screen_entry(0) + screen, msg_cnt - screen) : 0;
    } else if (starts_number(arg)) {
        int number = msg_number(arg, msg_cnt, folder_state.current_msg);
        if (number == 0) return -1;
        st.hdr_start = number - 1;
        while (st.hdr_start > 0 && st.hdr_start + screen > msg_cnt) --st.hdr_start;
    } else if (core_state.glob_flags & IS_PIPE) {
        print_piped(*list);
        return 0;
    } else {
        st.hdr_start = remembered_start(has_arg, screen);
    }
    st.last_screen_size = screen;

    const bool headers_name = name == "headers" || name == "h";
    const bool skip_deleted = headers_name && !is_set("show_deleted");
    int start = st.hdr_start;
    if (headers_name && start > 0) {
        bool (*visible)(int) = skip_deleted ? undeleted : any_visible;
        start = direction == direction_t::backwards ? backward_start(start, screen, visible)
                                                    : forward_start(start, screen, visible);
    } else if (!headers_name && direction == direction_t::backwards) {
        start -= screen;
    }
    st.hdr_start = start = std::max(start, 0);
    list_from(start, screen, skip_deleted, list);
    return 0;
}

}  // namespace pelm
