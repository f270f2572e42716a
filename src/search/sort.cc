#include "search/sort.h"

#include <numeric>
#include <optional>
#include <span>
#include <string>

#include "base/base.h"
#include "folder/folder.h"
#include "search/sort_keys.h"

namespace pelm {
namespace {

std::size_t index(int n) { return static_cast<std::size_t>(n); }

// The first run of consecutive messages in the piped list, or the whole table.
void choose_range(const msg_list_t* list, int* first, int* count) {
    const int msg_cnt = folder_state.msg_cnt();
    if (!list || !(core_state.glob_flags & IS_PIPE)) {
        *first = 0;
        *count = msg_cnt;
        return;
    }
    int n = 0;
    while (n < msg_cnt && !list->test(index(n))) ++n;
    *first = n;
    while (n < msg_cnt && list->test(index(n))) ++n;
    *count = n - *first;
}

// A text key read once per message, on its first comparison.
class key_cache_t {
public:
    key_cache_t(int first, int count, std::function<std::string(int)> read)
        : first_(first), keys_(index(count)), read_(std::move(read)) {}
    const std::string& operator()(int n) {
        // n must lie in the range given to the constructor, as keys_ has one slot per message of
        // it. The vector is not resized later, so returned references last as long as the cache.
        std::optional<std::string>& k = keys_[index(n - first_)];
        if (!k) k = read_(n);
        return *k;
    }

private:
    int first_;
    std::vector<std::optional<std::string>> keys_;
    std::function<std::string(int)> read_;
};

// A text key as the summaries show it: under a locale with a character set, encoded
// words decoded. Only a value holding "=?" or 8-bit bytes is decoded, so a plain folder
// sorts at the speed of its bytes; under the C locale the stored bytes are the key.
std::string shown_key(int n, std::string value) {
    return shown_header_text(n, std::move(value));
}

bool interrupted() {
    // Called before the flag is read, so that each question sees the state as of now.
    note_interrupt();
    return (core_state.glob_flags & WAS_INTR) != 0;
}

// Sorts the records first .. first + count - 1. False when an interrupt stopped it.
bool sort_range(int first, int count, const sort_spec_t& spec) {
    key_cache_t authors(first, count, [](int n) { return shown_key(n, reply_to(n, false)); });
    key_cache_t subjects(first, count, [](int n) {
        std::optional<std::string> subject = header_field(n, "subject");
        if (subject) subject = shown_key(n, std::move(*subject));
        return subject_key(subject);
    });
    key_cache_t raw_subjects(first, count, [](int n) {
        return shown_key(n, header_field(n, "subject").value_or(""));
    });
    sort_source_t source;
    source.flags = [](int n) { return folder_state.msg[index(n)].m_flags; };
    // Each date is read from its text once: a sort compares every message many times.
    std::vector<long long> dates;
    if (spec.sort_keys.find('d') != std::string::npos) {
        const bool received = (core_state.glob_flags & DATE_RECV) != 0;
        dates.reserve(index(count));
        for (int n = first; n < first + count; ++n) {
            const message_t& m = folder_state.msg[index(n)];
            dates.push_back(date_seconds(received ? m.m_date_recv : m.m_date_sent));
        }
    }
    source.date = [&](int n) { return dates[index(n - first)]; };
    source.size = [](int n) { return static_cast<long long>(folder_state.msg[index(n)].m_size); };
    source.author = [&](int n) { return authors(n); };
    source.subject = [&](int n) { return subjects(n); };
    source.raw_subject = [&](int n) { return raw_subjects(n); };

    // The records stay where they are while the keys are read; the order found is put
    // in place afterwards, all at once.
    std::vector<int> order(index(count));
    std::iota(order.begin(), order.end(), first);
    bool done = sort_order(
        order, [&](int a, int b) { return compare_messages(a, b, spec, source); }, interrupted);
    reorder_msgs(first, order);
    return done;
}

void make_current_at(std::int64_t offset) {
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (folder_state.msg[index(n)].m_offset != offset) continue;
        set_current_msg(n);
        return;
    }
}

}  // namespace

bool sort_order(std::vector<int>& order, const std::function<int(int, int)>& cmp,
                const std::function<bool()>& interrupted) {
    const std::size_t n = order.size();
    std::vector<int> merged(n);
    // Bottom-up passes merge neighbouring runs of 1, 2, 4 and so on; five elements take three
    // passes. Clamping mid and hi to n lets a lone last run be copied across with an empty
    // partner.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            std::size_t mid = std::min(lo + width, n);
            std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, out = lo;
            while (i < mid && j < hi) {
                // Returning before the swap discards the half-filled merged and leaves order as
                // the previous pass made it.
                if (interrupted()) return false;
                // The right element goes first only when strictly smaller, so messages equal on
                // every key keep their earlier order.
                merged[out++] = cmp(order[j], order[i]) < 0 ? order[j++] : order[i++];
            }
            while (i < mid) merged[out++] = order[i++];
            while (j < hi) merged[out++] = order[j++];
        }
        order.swap(merged);
    }
    return true;
}

int sort_cmd(int argc, argv_t& argv, msg_list_t* list) {
    std::span<const std::string> words;
    if (argc > 1) words = std::span<const std::string>(argv).subspan(1);
    std::optional<sort_spec_t> spec = read_sort_keys(words);
    if (!spec) return cmd_help_for("sort");
    if (folder_state.msg_cnt() < 2) {
        print("Not enough messages to sort.\n");
        return -1;
    }
    const int cur = folder_state.current_msg;
    const bool had_current = cur >= 0 && cur < folder_state.msg_cnt();
    const std::int64_t current_offset = had_current ? folder_state.msg[index(cur)].m_offset : 0;
    {
        flags_guard_t ignoring(IGN_SIGS);
        core_state.glob_flags |= IGN_SIGS;
        interrupt_note_guard_t note;
        int first = 0, count = 0;
        choose_range(list, &first, &count);
        if (count < 2) {
            print("Range not broad enough to sort anything\n");
        } else {
            if (!sort_range(first, count, *spec))
                print("WARNING: Sorting interrupted: unpredictable order.\n");
            core_state.glob_flags |= DO_UPDATE;
        }
        if (had_current) make_current_at(current_offset);
        core_state.glob_flags &= ~WAS_INTR;
    }
    return -static_cast<int>(core_state.glob_flags & (DO_PIPE | IS_PIPE));
}

}  // namespace pelm
