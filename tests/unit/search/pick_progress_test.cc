/*
 * Checks the one-line progress text that pick_progress builds for a message selection. Small
 * builders fill a pick_call_t with counts, an expression or a date and leave its other members at
 * their defaults, and the test adjusts a few of these calls by hand. A table then pairs each call
 * and its two flags with the exact line, newline included, and one loop compares them.
 */
#include <gtest/gtest.h>

#include <string>

#include "search/pick.h"

namespace pelm {
namespace {

// A count of -1 sets no limit at that end. With both counts given, head_first says which cut is
// made first: 5, 2, true reads as the last 2 of the first 5, and 5, 2, false as the first 5 of the
// last 2.
pick_call_t counts(int head, int tail, bool head_first) {
    pick_call_t c;
    c.head = head;
    c.tail = tail;
    c.head_first = head_first;
    return c;
}

pick_call_t expression(const std::string& e, char field = 0) {
    pick_call_t c;
    c.expression = e;
    c.field = field;
    return c;
}

pick_call_t dated(bool before, bool after, bool invert) {
    pick_call_t c;
    // The year counts from 1900 and the month from 0, so {90, 0, 15} is the "Jan. 15, 1990" of the
    // expected lines. Inverting a bound also leaves out the day itself: before with invert reads
    // "dated after", not "on or after".
    c.when = pick_when_t{{90, 0, 15}, before, after};
    c.invert = invert;
    return c;
}

struct progress_row_t {
    pick_call_t call;
    bool searching;
    bool piped;
    std::string line;
};

TEST(PickProgress, Lines) {
    pick_call_t header = expression("x", 'h');
    header.header = "x-mailer";
    pick_call_t inverted = expression("");
    inverted.invert = true;
    pick_call_t tail_then_head = counts(1, 2, false);
    tail_then_head.expression = "x";
    const progress_row_t rows[] = {
        // counts only: no search
        {counts(3, -1, true), false, false, "Finding the first 3 messages.\n"},
        {counts(1, -1, true), false, false, "Finding the first 1 message.\n"},
        {counts(-1, 2, false), false, true, "Finding the last 2 messages from the input list.\n"},
        {counts(5, 2, true), false, false,
         "Finding the last 2 messages of the first 5 messages.\n"},
        {counts(5, 2, false), false, false,
         "Finding the first 5 messages of the last 2 messages.\n"},
        // searches
        {expression("lunch"), true, false, "Searching for messages that contain \"lunch\".\n"},
        {expression("lunch", 's'), true, true,
         "Searching for messages that contain \"lunch\" in subject line.\n"},
        {expression("bob", 'f'), true, false,
         "Searching for messages that contain \"bob\" from author names.\n"},
        {expression("al", 't'), true, false,
         "Searching for messages that contain \"al\" from the To: field.\n"},
        {header, true, false,
         "Searching for messages that contain \"x\" from the message header \"x-mailer:\".\n"},
        {inverted, true, false,
         "Searching for messages that do not contain \"<previous expression>\".\n"},
        {tail_then_head, true, false,
         "Finding the first 1 message of the last 2 that contain \"x\".\n"},
        // dates
        {dated(false, false, false), true, false, "Searching for messages dated Jan. 15, 1990.\n"},
        {dated(true, false, false), true, false,
         "Searching for messages dated on or before Jan. 15, 1990.\n"},
        {dated(false, true, false), true, false,
         "Searching for messages dated on or after Jan. 15, 1990.\n"},
        {dated(true, false, true), true, false, "Searching for messages dated after Jan. 15, 1990.\n"},
        {dated(false, true, true), true, false,
         "Searching for messages dated before Jan. 15, 1990.\n"},
    };
    for (const progress_row_t& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(pick_progress(row.call, row.searching, row.piped), row.line);
    }
}

}  // namespace
}  // namespace pelm
