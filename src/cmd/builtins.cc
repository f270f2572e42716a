// The command language's own commands: echo, eval, quit/exit and "?".
#include "cmd/builtins.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/cmd.h"
#include "folder/folder.h"
#include "term/term.h"
#include "text/text.h"
#include "view/view.h"

namespace pelm {
namespace {

// ---- Helpers of echo and eval ----

// The header-summary formatter's text for message index n with fmt as the format, its
// fixed 9-character prefix already dropped. The sender is shown as written, not as the
// "TO: " form that listings give the user's own mail.
std::string header_text(int n, const std::string& fmt) {
    std::string line = format_hdr(n, fmt, 0);
    return line.size() > 9 ? line.substr(9) : std::string();
}

// eval -m: the line decoded as key notation and pushed as macro input, read by the
// line editor as if typed; 0, or -1.
int eval_macro(std::string line) {
    decode_keys(line);
    core_state.glob_flags |= IN_MACRO;
    return push_input(line) < 0 ? -1 : 0;
}

// ---- Options of echo and eval ----

struct format_options_t {
    bool header = false;      // -h: format as a header summary
    bool prompt = false;      // -p: format as a prompt
    bool no_newline = false;  // -n (echo)
    bool macro = false;       // -m (eval)
    bool help = false;        // -? or, for eval, a letter it does not take
    std::size_t text = 1;     // index of the first word of the text
};

// Words beginning with "-" are read letter by letter. For echo a letter it does not take
// ends the options and its word starts the text; for eval such a letter asks for help.
format_options_t read_options(const argv_t& argv, std::string_view letters, bool strict) {
    format_options_t opt;
    for (; opt.text < argv.size() && !argv[opt.text].empty() && argv[opt.text][0] == '-';
         ++opt.text) {
        const std::string& word = argv[opt.text];
        for (std::size_t i = 1; i < word.size(); ++i) {
            char c = word[i];
            if (c == '?' || (strict && letters.find(c) == std::string_view::npos)) {
                opt.help = true;
                return opt;
            }
            if (letters.find(c) == std::string_view::npos) return opt;
            if (c == 'h') opt.header = true;
            if (c == 'p') opt.prompt = true;
            if (c == 'n') opt.no_newline = true;
            if (c == 'm') opt.macro = true;
        }
    }
    return opt;
}

std::string join_from(const argv_t& argv, std::size_t first) {
    std::string out;
    for (std::size_t i = first; i < argv.size(); ++i) {
        if (i > first) out += ' ';
        out += argv[i];
    }
    return out;
}

bool no_messages() {
    if (folder_state.msg_cnt() > 0) return false;
    print("No messages.\n");
    return true;
}

bool header_and_prompt(const format_options_t& opt) {
    if (!(opt.header && opt.prompt)) return false;
    print("-h and -p cannot be used together.\n");
    return true;
}

// ---- "?" ----

constexpr int LIST_ROWS = 13;
constexpr int LIST_COLUMNS = 5;
constexpr std::size_t NAME_WIDTH = 14;

bool is_real_command(const std::string& name) {
    for (const command_entry_t& e : real_commands())
        if (name == e.name) return true;
    return false;
}

// The sorted names column by column: column c holds names c*13 to c*13+12.
std::vector<std::string> command_listing() {
    std::vector<std::string> names;
    for (const command_entry_t& e : real_commands()) names.emplace_back(e.name);
    std::sort(names.begin(), names.end());
    std::vector<std::string> lines;
    for (int row = 0; row < LIST_ROWS; ++row) {
        std::string line;
        for (int col = 0; col < LIST_COLUMNS; ++col) {
            auto at = static_cast<std::size_t>(col * LIST_ROWS + row);
            if (at >= names.size()) continue;
            std::string cell = names[at].substr(0, NAME_WIDTH);
            cell.resize(NAME_WIDTH, ' ');
            line += cell + ' ';
        }
        if (!line.empty()) lines.push_back(std::move(line));
    }
    lines.emplace_back("Type: `command -?' for help with most commands.");
    return lines;
}

}  // namespace

int echo_cmd(int, argv_t& argv, msg_list_t*) {
    format_options_t opt = read_options(argv, "hpn", false);
    if (opt.help) return cmd_help_for("echo");
    if (header_and_prompt(opt)) return -1;
    std::string text = join_from(argv, opt.text);
    if (opt.header) {
        if (no_messages()) return -1;
        print(header_text(folder_state.current_msg, text));
    } else if (opt.prompt) {
        print(format_prompt(text));
    } else {
        print(text);
    }
    if (!opt.no_newline) print("\n");
    return 0;
}

int eval_cmd(int, argv_t& argv, msg_list_t* list) {
    bool was_pipe = core_state.glob_flags & IS_PIPE;
    format_options_t opt = read_options(argv, "hpm", true);
    if (opt.help) return cmd_help_for("eval");
    if (header_and_prompt(opt)) return -1;
    std::string line = join_from(argv, opt.text);
    if (opt.macro) return eval_macro(line);
    std::optional<word_vec_t> vec = make_command(line, nullptr);
    if (opt.header && no_messages()) return -1;
    if (!vec) return -1;
    if (opt.header || opt.prompt) {
        for (std::string& word : vec->words) {
            if (word.size() < 2) continue;
            word = opt.header ? header_text(folder_state.current_msg, word) : format_prompt(word);
        }
    }
    int result = do_command(std::move(*vec), list);
    // Inside a pipeline eval still hands its list on.
    if (was_pipe) core_state.glob_flags |= IS_PIPE;
    return result;
}

int quit_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1) {
        if (argv[1] == "-?") return cmd_help_for("quit");
        print(argv[0] + ": too many arguments\n");
        return -1;
    }
    bool update = argc <= 0 || argv.empty() || argv[0].empty() || argv[0][0] == 'q';
    // A refused or failed update: the mail stays where it is and so does the user.
    if (update && copyback("Really Quit? ", ask_yes_no) == copyback_t::not_done) return -1;
    cleanup(0);
}

int question_mark(int argc, argv_t& argv, msg_list_t*) {
    if (argc < 2) {
        if (help_display(command_listing()) < 0) return -1;
    } else if (argv[1] == "-?") {
        return cmd_help_for("?");
    } else if (is_real_command(argv[1])) {
        // The backslash keeps a command alias of the same name out of the way.
        cmd_line("\\" + argv[1] + " -?");
    } else {
        print("Unknown command: " + argv[1] + "\n");
    }
    return (core_state.glob_flags & (DO_PIPE | IS_PIPE)) ? -1 : 0;
}

int version_cmd(int, argv_t&, msg_list_t*) {
    print(version_text() + "\n");
    return -1;
}

}  // namespace pelm
