#include "folder/await_cmd.h"

#include <cstdio>
#include <string>

#include "base/base.h"
#include "folder/folder_state.h"
#include "folder/new_mail.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace pelm {
namespace {

constexpr unsigned DEFAULT_INTERVAL = 30;
// Large enough for any wait a user means; keeps the count from overflowing.
constexpr unsigned MAX_INTERVAL = 1000000000;

// The interval a -T value gives: its leading digits, which must begin with 1 to 9.
// 0 when the value is refused.
unsigned interval_from(const std::string& word) {
    if (word.empty() || word[0] < '1' || word[0] > '9') return 0;
    unsigned n = 0;
    for (char c : word) {
        if (c < '0' || c > '9') break;
        n = n * 10 + static_cast<unsigned>(c - '0');
        if (n > MAX_INTERVAL) return MAX_INTERVAL;
    }
    return n;
}

}  // namespace

int await_cmd(int argc, argv_t& argv, msg_list_t* list) {
    const int start_cnt = folder_state.msg_cnt();
    unsigned interval = DEFAULT_INTERVAL;
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("await");
    if (argc > 1 && argv[1] == "-T") {
        interval = argc > 2 ? interval_from(argv[2]) : 0;
        if (interval == 0) {
            print("await: integer greater than 0 required for -T\n");
            return -1;
        }
    }
    // sleep_seconds is a poll point: Ctrl-C or a termination request ends the wait there.
    while (check_new_mail() == 0) {
        flush_output();
        platform::sleep_seconds(interval);
    }
    if (!word_in_var("quiet", "await")) {
        print_err("\a");
        std::fflush(stderr);
    }
    for (int i = start_cnt; i < folder_state.msg_cnt(); ++i) list->set(static_cast<std::size_t>(i));
    return 0;
}

}  // namespace pelm
