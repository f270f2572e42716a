// Arbitrary bytes as a line typed at the prompt, and the same bytes as a prompt format and
// as a header summary format. make_command (history pass, plain split, command aliases,
// expanding split) takes the line without running anything and without crashing, and the
// words it gives are well formed; a summary stays within its line.
// A folder of a few odd messages is loaded once, so that the formats and the "$"
// references that read a message have one to read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cmd/cmd.h"
#include "core/core.h"
#include "folder/folder.h"
#include "fuzz_folder.h"
#include "settings/settings.h"
#include "view/view.h"

namespace {

using namespace pelm;
using namespace std::literals;

constexpr std::string_view FOLDER =
    "From user Wed May  2 12:00:00 1990\n"
    "From: user@here (The User)\n"
    "To: Ann Other <ann@there.example>, bob!gate!carol\n"
    "Subject: sent by me, with a % and a \\ and a \"\n"
    "Message-Id: <1@here>\n"
    "\n"
    "body\n"
    "From uucp!far!away Thu Jan  1 00:00:00 1970\n"
    "Date: Sat, 31 Dec 2039 23:59:59 -1200\n"
    "Subject: \0NUL and $HOME and `cmd` and !!\r\n"
    "X-Long: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"
    "\r\n"
    "From nobody Wed May  2 12:00:00 1990\n"sv;

// Names, commands and the "!" references that point at them.
void set_the_scene() {
    install_command_language();
    if (!fuzz::load_bytes(FOLDER)) std::abort();
    core_state.login_name = "user";
    folder_state.current_msg = 1;
    settings_state = {};
    (void)set_var("history", "5");
    (void)set_var("x", "pick -f bob | save +bob");
    (void)set_var("hdr_format", "%-20.10f %?subject?");
    settings_state.cmd_list = {{"a", "pick -f \\!* | save \\!$"},
                               {"b", "a !$ ; p"},
                               {"loop", "loop again"}};
}

void fresh_history() {
    cmd_state = {};
    add_history({"pick", "-f", "bob"});
    add_history({"save", "+bob", ";", "d"});
    add_history({"p", "3"});
}

void check_words(const std::optional<word_vec_t>& vec) {
    if (!vec) return;
    if (vec->is_sep.size() != vec->words.size()) std::abort();
    if (vec->argc != -1 && vec->argc != static_cast<int>(vec->words.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (set_the_scene(), true);
    (void)ready;
    const std::string line(reinterpret_cast<const char*>(data), size);
    fresh_history();
    core_state.glob_flags &= ~IGN_BANG;

    word_vec_t prev;
    check_words(make_command(line, &prev));
    // Once more with the line itself the newest event, so "!!" and "!$" reach its words.
    add_history(prev.words);
    check_words(make_command(line, &prev));
    (void)take_print_only();
    check_words(mk_argv(line, false));
    check_words(mk_argv(line, true));

    (void)format_prompt(line);
    for (int n = 0; n < folder_state.msg_cnt(); ++n)
        for (int mode : {0, 1})
            if (format_hdr(n, line, mode).size() > SUMMARY_MAX) std::abort();
    return 0;
}
