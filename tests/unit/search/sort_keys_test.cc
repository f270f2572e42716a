/*
 * Tests message sorting from the user's key words down to the final order. read_sort_keys turns
 * the words into a sort_spec_t, compare_messages weighs two message numbers by that spec through
 * the sort_source_t callbacks, and sort_order rearranges the numbers while polling a stop
 * callback. The first tests take key parsing and the status, subject, text and date helpers alone;
 * the fixture then joins the parts over messages held in memory, and the last test interrupts the
 * sort on plain integers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "folder/folder_state.h"
#include "search/sort.h"
#include "search/sort_keys.h"

namespace pelm {
namespace {

struct keys_row_t {
    std::vector<std::string> words;
    std::string keys;
    bool ignore_case;
};

// A "-" that leads a word is dropped when more follows, but alone or further in it counts as r, so
// "a-d" gives "ard". Only a letter equal to the one just stored is skipped: "dd" shrinks to "d",
// while "dsds" keeps alternating. The letter i sets ignore_case and is not stored, and S is added
// when there is no key besides r.
TEST(SortKeys, Words) {
    const keys_row_t rows[] = {
        {{}, "S", false},
        {{"-r"}, "rS", false},
        {{"-"}, "rS", false},
        {{"-d"}, "d", false},
        {{"-rd"}, "rd", false},
        {{"-r", "d"}, "rd", false},
        {{"d", "s"}, "ds", false},
        {{"a-d"}, "ard", false},
        {{"--d"}, "rd", false},
        {{"dd", "-d"}, "d", false},      // a repeated letter is stored once
        {{"r-"}, "rS", false},
        {{"-is"}, "s", true},
        {{"i"}, "S", true},
        {{"RlSa"}, "RlSa", false},
        // at most 15 letters; what follows them is not even looked at
        {{"dsdsdsdsdsdsdsdsx", "zz"}, "dsdsdsdsdsdsdsd", false},
    };
    for (const keys_row_t& row : rows) {
        std::string shown;
        for (const std::string& w : row.words) shown += w + " ";
        SCOPED_TRACE(shown);
        std::optional<sort_spec_t> spec = read_sort_keys(row.words);
        ASSERT_TRUE(spec.has_value());
        EXPECT_EQ(spec->sort_keys, row.keys);
        EXPECT_EQ(spec->ignore_case, row.ignore_case);
    }
    // One unknown letter refuses the whole list, even after a valid word, as in "d", "-dx". Case
    // matters: R and S are keys, but D is not.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"x"}, {"-?"}, {"d", "-dx"}, {"D"}}) {
        SCOPED_TRACE(bad.back());
        EXPECT_FALSE(read_sort_keys(bad).has_value());
    }
}

struct status_row_t {
    std::uint32_t a, b;
    int order;
};

TEST(SortKeys, StatusOrder) {
    const status_row_t rows[] = {
        {0, DELETE, -1},
        {DELETE | UNREAD, OLD, 1},        // deletion decides before all else
        {UNREAD, OLD | UNREAD, -1},       // new before old
        {OLD | UNREAD, OLD, -1},          // unread before read
        {OLD | PRESERVE, OLD, -1},
        {OLD | REPLIED, OLD, -1},
        {OLD | SAVED, OLD, -1},
        {OLD | PRINTED, OLD, -1},
        {OLD | FORWARD, OLD, -1},
        {OLD | PRESERVE, OLD | REPLIED | SAVED, -1},  // the earlier rule wins
        {OLD | UPDATE_STATUS, OLD, 0},    // bits outside the rules tie
        {UNREAD | 0x1, UNREAD, 0},
    };
    for (const status_row_t& row : rows) {
        SCOPED_TRACE(std::to_string(row.a) + " vs " + std::to_string(row.b));
        EXPECT_EQ(compare_status(row.a, row.b), row.order);
        // Swapping the arguments must flip the sign and leave a tie at 0, or the sorted order
        // would depend on which message is compared first.
        EXPECT_EQ(compare_status(row.b, row.a), -row.order);
    }
}

// The reply prefix matches in either case and takes four characters, then leading blanks go too:
// "RE:   \tLunch" loses "RE: " first, then two spaces and the tab.
TEST(SortKeys, SubjectKey) {
    EXPECT_EQ(subject_key(std::nullopt), "");
    EXPECT_EQ(subject_key("Lunch"), "Lunch");
    EXPECT_EQ(subject_key("re: Lunch"), "Lunch");
    EXPECT_EQ(subject_key("RE:   \tLunch"), "Lunch");
    EXPECT_EQ(subject_key("Re:x"), "");  // four characters go, the x with them
    EXPECT_EQ(subject_key("Re:"), "");
    EXPECT_EQ(subject_key("Re:xyz"), "yz");
    EXPECT_EQ(subject_key("Reply"), "Reply");
}

TEST(SortKeys, Texts) {
    EXPECT_EQ(compare_texts("Lunch", "LUNCH", true), 0);
    EXPECT_GT(compare_texts("Lunch", "LUNCH", false), 0);
    EXPECT_LT(compare_texts("abc", "abcd", false), 0);
    // 'z' is 122 and 0xE9 is 233; read as a signed char, 0xE9 would be negative and sort first.
    EXPECT_LT(compare_texts("z", "\xE9", false), 0);  // bytes compare unsigned
    EXPECT_EQ(compare_texts("", "", false), 0);
    EXPECT_EQ(date_seconds("641676600WedPDT"), 641676600);
    EXPECT_EQ(date_seconds("-86400WedPST"), -86400);
    EXPECT_EQ(date_seconds(NO_DATE), 0);
}

// Four messages: index -> flags, date, size, author, subject.
struct fake_message_t {
    std::uint32_t flags;
    long long date;
    long long size;
    std::string author;
    std::string subject;
};

class SortCompare : public ::testing::Test {
protected:
    std::vector<fake_message_t> msgs = {
        {OLD, 200, 70000, "bob", "Re: lunch"},
        {UNREAD, 100, 5000, "Alice", "LUNCH"},
        {OLD | UPDATE_STATUS, 200, 300, "carol", "agenda"},
        {DELETE, 50, 10, "alice", ""},
    };
    sort_source_t source;
    // The callbacks capture the fixture and read msgs when called. Only subject passes through
    // subject_key, which is what separates the s key from the R key.
    void SetUp() override {
        source.flags = [this](int n) { return msgs[n].flags; };
        source.date = [this](int n) { return msgs[n].date; };
        source.size = [this](int n) { return msgs[n].size; };
        source.author = [this](int n) { return msgs[n].author; };
        source.subject = [this](int n) { return subject_key(msgs[n].subject); };
        source.raw_subject = [this](int n) { return msgs[n].subject; };
    }
    std::vector<int> sorted(const std::vector<std::string>& words) {
        std::optional<sort_spec_t> spec = read_sort_keys(words);
        EXPECT_TRUE(spec.has_value());
        std::vector<int> order(msgs.size());
        // Starting from 0, 1, 2, 3 makes stability visible, since tied messages must come out in
        // rising order.
        std::iota(order.begin(), order.end(), 0);
        bool done = sort_order(
            order, [&](int a, int b) { return compare_messages(a, b, *spec, source); },
            [] { return false; });
        EXPECT_TRUE(done);
        return order;
    }
};

TEST_F(SortCompare, KeysInTurn) {
    EXPECT_EQ(sorted({}), (std::vector<int>{1, 0, 2, 3}));       // new first, deleted last
    EXPECT_EQ(sorted({"-r"}), (std::vector<int>{3, 0, 2, 1}));   // reversed
    EXPECT_EQ(sorted({"-d"}), (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(sorted({"-rd"}), (std::vector<int>{0, 2, 1, 3}));  // ties keep their order
    EXPECT_EQ(sorted({"d", "s"}), (std::vector<int>{3, 1, 2, 0}));
    EXPECT_EQ(sorted({"-l"}), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(sorted({"-a"}), (std::vector<int>{1, 3, 0, 2}));
    // The same order as without i, but for another reason: there "Alice" sorts before "alice" by
    // its bytes, here the two tie and keep their starting order.
    EXPECT_EQ(sorted({"-ai"}), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(sorted({"-ia", "-l"}), (std::vector<int>{3, 1, 0, 2}));  // equal authors: length
    EXPECT_EQ(sorted({"-R"}), (std::vector<int>{3, 1, 0, 2}));
    // "S" ties 0 and 2 (they differ only in UPDATE_STATUS), so length decides
    EXPECT_EQ(sorted({"-Sl"}), (std::vector<int>{1, 2, 0, 3}));
}

TEST_F(SortCompare, SubjectWithoutReplyPrefix) {
    sort_spec_t spec{"s", false};
    EXPECT_NE(compare_messages(0, 1, spec, source), 0);  // "lunch" and "LUNCH"
    spec.ignore_case = true;
    EXPECT_EQ(compare_messages(0, 1, spec, source), 0);
    // ignore_case is still on, so what tells the two apart now is the "Re: " that the raw subject
    // keeps.
    spec.sort_keys = "R";
    EXPECT_NE(compare_messages(0, 1, spec, source), 0);
}

TEST(SortOrder, InterruptedLeavesEveryElementOnce) {
    std::vector<int> values(37);
    // 17 and 37 share no factor, so this gives each number from 0 to 36 once, starting 0, 17, 34,
    // 14.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>((i * 17) % 37);
    for (int stop_after : {0, 1, 5, 40, 100}) {
        SCOPED_TRACE(stop_after);
        std::vector<int> order = values;
        // The callback first answers true on call stop_after + 1. For 100 the sort must therefore
        // ask more than 100 times over 37 elements; if it polled less often, it would finish and
        // done would be true.
        int asked = 0;
        bool done = sort_order(
            order, [](int a, int b) { return a < b ? -1 : a > b ? 1 : 0; },
            [&] { return asked++ >= stop_after; });
        EXPECT_FALSE(done);
        std::vector<int> seen = order;
        std::sort(seen.begin(), seen.end());
        std::vector<int> all(values.size());
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(seen, all);
    }
    std::vector<int> order = values;
    EXPECT_TRUE(sort_order(order, [](int a, int b) { return a < b ? -1 : a > b ? 1 : 0; },
                           [] { return false; }));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    std::vector<int> none;
    // With nothing to sort the result is true, even though the callback would ask to stop at once.
    EXPECT_TRUE(sort_order(none, [](int, int) { return 0; }, [] { return true; }));
}

}  // namespace
}  // namespace pelm
