// Arbitrary bytes as message-list text, to the parser and to the word-level entry point.
// The first byte picks the folder's size and current message; backquoted commands select
// messages from their own text, so nested output reaches the list without running commands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/msg_list.h"

namespace {

pelm::list_env_t fuzz_env(std::uint8_t knob) {
    pelm::list_env_t env;
    env.msg_cnt = knob % 4 == 0 ? 0 : (knob % 4 == 1 ? 1 : (knob % 4 == 2 ? 10 : pelm::MAXMSGS));
    env.current_msg = env.msg_cnt ? (knob / 4) % env.msg_cnt : -1;
    env.is_pipe = (knob & 0x80) != 0;
    env.run_command = [](const std::string& command, pelm::msg_list_t* list) {
        for (unsigned char c : command) list->set(c % pelm::MAXMSGS);
    };
    return env;
}

// Every bit a call may leave must name a message of the table.
void check_in_table(const pelm::msg_list_t& list, int msg_cnt) {
    for (int i = msg_cnt; i < pelm::MAXMSGS; ++i)
        if (list.test(i)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    pelm::list_env_t env = fuzz_env(data[0]);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    pelm::msg_list_t list;
    auto stop = pelm::parse_list(text, &list, env);
    if (stop && *stop > text.size()) std::abort();
    if (!stop && list.any()) std::abort();
    check_in_table(list, env.msg_cnt);

    // The same bytes as words split at newlines, the way a handler's arguments arrive.
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    pelm::msg_list_t from_words;
    int used = pelm::get_msg_list(words, &from_words, env);
    if (used > static_cast<int>(words.size())) std::abort();
    check_in_table(from_words, env.msg_cnt);

    std::string shown = pelm::list_to_str(from_words, env.msg_cnt);
    if (shown.size() > 1263) std::abort();
    return 0;
}
