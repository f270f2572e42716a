// Running command lines: make_command builds the words, do_command cuts them at ";" and
// "|", exec_argv runs one simple command; install_command_language lends the language to
// the layers below.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/base.h"
#include "cmd/alias.h"
#include "cmd/cmd.h"
#include "cmd/history.h"
#include "folder/folder.h"
#include "settings/settings.h"
#include "term/term.h"
#include "view/view.h"

namespace pelm {

cmd_state_t cmd_state;

namespace {

// The history pass, with the history list and the settings that steer it. The ":p" flag
// belongs to this line alone, so each pass sets it afresh.
std::optional<std::string> history_pass(const std::string& line, const word_vec_t* prev_words,
                                        bool& substituted) {
    hist_env_t env;
    env.history = &cmd_state.history;
    env.hist_size = std::max(settings_state.history_size, 1);
    env.bang_special = !(core_state.glob_flags & IGN_BANG) && !is_set("ignore_bang");
    env.nonobang = is_set("nonobang");
    env.debug = core_state.debug;
    std::optional<std::string> out =
        hist_expand(line, prev_words ? &prev_words->words : nullptr, &substituted, env);
    cmd_state.print_only = env.print_only;
    return out;
}

bool listed_in(const std::vector<command_entry_t>& table, const std::string& name) {
    return std::any_of(table.begin(), table.end(),
                       [&name](const command_entry_t& e) { return name == e.name; });
}

// Command-alias expansion of the work line, whose plain words are given, with the alias
// list and the settings of this moment. 0, or -1 after printing why.
int expand_alias(std::string& line, const word_vec_t& words) {
    if (settings_state.cmd_list.empty()) return 0;
    alias_env_t env;
    env.lookup = [](const std::string& name) {
        return var_lookup(settings_state.cmd_list, name);
    };
    env.kind = [](const std::string& name) {
        if (listed_in(real_commands(), name)) return command_kind_t::real;
        if (listed_in(ucb_commands(), name)) return command_kind_t::ucb;
        return command_kind_t::none;
    };
    env.warning = core_state.glob_flags & WARNING;
    env.hist.history = &cmd_state.history;
    env.hist.hist_size = std::max(settings_state.history_size, 1);
    env.hist.bang_special = !(core_state.glob_flags & IGN_BANG) && !is_set("ignore_bang");
    env.hist.nonobang = is_set("nonobang");
    env.hist.debug = core_state.debug;
    return alias_expand(&line, words.words, env);
}

// ---- Macros ----

// Cancels a running key-map macro after a failed command: what it would still type
// must not run after the failure.
void cancel_macros() { reset_input(); }

// ---- do_command ----

enum class pipe_state_t { none, pipe, broken };

void set_bits(std::uint32_t bits) { core_state.glob_flags |= bits; }
void clear_bits(std::uint32_t bits) { core_state.glob_flags &= ~bits; }

// The pipe bits live only while a line runs, and interrupts must not stay ignored after
// it: they are clear however do_command is left, the interrupt unwind included.
struct line_bits_guard_t {
    line_bits_guard_t() = default;
    line_bits_guard_t(const line_bits_guard_t&) = delete;
    line_bits_guard_t& operator=(const line_bits_guard_t&) = delete;
    ~line_bits_guard_t() { clear_bits(DO_PIPE | IS_PIPE | IGN_SIGS); }
};


bool is_separator(const word_vec_t& vec, std::size_t k) {
    return k < vec.is_sep.size() && vec.is_sep[k] && (vec.words[k] == ";" || vec.words[k] == "|");
}

// The word after a ";" is the line's unexpanded rest: it leaves the vector.
std::optional<std::string> take_rest(word_vec_t& vec, std::size_t semicolon) {
    std::size_t at = semicolon + 1;
    if (at >= vec.words.size()) return std::nullopt;
    std::string rest = std::move(vec.words[at]);
    vec.words.erase(vec.words.begin() + static_cast<std::ptrdiff_t>(at));
    vec.is_sep.erase(vec.is_sep.begin() + static_cast<std::ptrdiff_t>(at));
    return rest;
}

// After a broken pipe the remaining stages of that pipeline are skipped, but the commands
// after a following ";" still run.
std::optional<std::string> rest_after_broken_pipe(word_vec_t& vec, std::size_t from) {
    for (std::size_t k = from; k < vec.words.size(); ++k)
        if (is_separator(vec, k) && vec.words[k] == ";") return take_rest(vec, k);
    return std::nullopt;
}

int run_piece(const word_vec_t& vec, std::size_t start, std::size_t end, msg_list_t* list) {
    argv_t words(vec.words.begin() + static_cast<std::ptrdiff_t>(start),
                 vec.words.begin() + static_cast<std::ptrdiff_t>(end));
    int result = exec_argv(static_cast<int>(words.size()), words, list);
    if (result < 0)
        cancel_macros();
    else
        cmd_state.output_text = list_to_str(*list, folder_state.msg_cnt());
    set_bits(IGN_SIGS);
    return result;
}

void trace_freeing(const argv_t& words) {
    std::string line = "freeing: ";
    for (const std::string& w : words) line += "(" + w + ") ";
    print(line + "\n");
}

// ---- exec_argv ----

bool current_msg_valid() {
    int n = folder_state.current_msg;
    return n >= 0 && n < folder_state.msg_cnt();
}

int empty_command(msg_list_t* list) {
    if (core_state.glob_flags & IS_PIPE) {
        print("Invalid null command.\n");
        return -1;
    }
    if (core_state.glob_flags & DO_PIPE) {
        // A line that begins with "|" pipes the current message.
        if (current_msg_valid()) list->set(static_cast<std::size_t>(folder_state.current_msg));
        return 0;
    }
    return -1;
}

bool starts_msg_list(char c) {
    return (c >= '0' && c <= '9') || c == '^' || c == '.' || c == '*' || c == '$' || c == '-' ||
           c == '`' || c == '{' || c == '}';
}

// Words that form a message list display those messages (or, feeding a pipe, only leave
// the list). 1 when the words were a list and the command is done (*result set), 0 when
// they were not a list.
int run_as_msg_list(argv_t& argv, msg_list_t* list, int* result) {
    int r = get_msg_list(argv, list);
    if (r < 0) {
        *result = -1;
        return 1;
    }
    if (r > 0) {
        *result = 0;
        if (core_state.glob_flags & DO_PIPE) return 1;
        for (int i = 0; i < folder_state.msg_cnt(); ++i) {
            auto bit = static_cast<std::size_t>(i);
            if (!list->test(bit)) continue;
            set_current_msg(i);
            display_msg(i, 0);
            list->reset(bit);
        }
        return 1;
    }
    // get_msg_list put the current message in only when no list was piped in.
    if (!(core_state.glob_flags & IS_PIPE) && current_msg_valid())
        list->reset(static_cast<std::size_t>(folder_state.current_msg));
    return 0;
}

int run_words(argv_t& argv, msg_list_t* list) {
    int argc = static_cast<int>(argv.size());
    if (command_handler handler = find_command(argv[0])) return handler(argc, argv, list);
    if (starts_msg_list(argv[0][0])) {
        int result = 0;
        if (run_as_msg_list(argv, list, &result)) return result;
    }
    if (is_set("dos")) {
        if (!(core_state.glob_flags & IS_PIPE)) {
            run_dos_command(argv);
            return -1;
        }
        if (command_handler pipe = find_command("pipe")) return pipe(argc, argv, list);
    }
    print(argv[0] + ": command not found.\n");
    print("type '?' for valid commands, or type `help'\n");
    return -1;
}

// A line's words built and run, for the layers below through command_seam.
int run_line(const std::string& line, msg_list_t* list) {
    auto vec = make_command(line, nullptr);
    if (!vec) return -1;
    return do_command(std::move(*vec), list);
}

}  // namespace

std::optional<word_vec_t> make_command(const std::string& line, word_vec_t* prev_words) {
    bool substituted = false;
    std::optional<std::string> work = history_pass(line, prev_words, substituted);
    if (!work) return std::nullopt;
    if (work->size() > MAXLINELEN) {
        print("argument list too long.\n");
        return std::nullopt;
    }
    if (substituted) print(*work + "\n");
    std::optional<word_vec_t> plain = mk_argv(*work, false);
    if (!plain) return std::nullopt;
    if (prev_words) *prev_words = *plain;
    if (expand_alias(*work, *plain) < 0) return std::nullopt;
    return mk_argv(*work, true);
}

int do_command(word_vec_t vec, msg_list_t* list) {
    if (vec.argc <= 0 || vec.words.empty()) {
        clear_bits(DO_PIPE);
        return -1;
    }
    line_bits_guard_t line_bits;
    msg_list_t own_list;
    if (!list) list = &own_list;
    list->reset();

    pipe_state_t state = pipe_state_t::none;
    std::optional<std::string> rest;
    int result = 0;
    std::size_t start = 0;
    std::size_t k = 0;
    while (state != pipe_state_t::broken && k < vec.words.size()) {
        if (!is_separator(vec, k)) {
            ++k;
            continue;
        }
        if (vec.words[k] == "|") {
            state = pipe_state_t::pipe;
            set_bits(DO_PIPE);
        } else {
            state = pipe_state_t::none;
            rest = take_rest(vec, k);
        }
        result = run_piece(vec, start, k, list);
        if (result < 0 && state == pipe_state_t::pipe) {
            print("Broken pipe.\n");
            state = pipe_state_t::broken;
            clear_bits(DO_PIPE);
        }
        cmd_state.status_value = result;
        if (state != pipe_state_t::pipe) {
            result = 0;
            list->reset();
        } else if (result == 0) {
            set_bits(IS_PIPE);
            clear_bits(DO_PIPE);
        }
        start = k = k + 1;
        clear_bits(IGN_SIGS);
    }
    if (state == pipe_state_t::broken) {
        rest = rest_after_broken_pipe(vec, start);
    } else if (start < vec.words.size()) {
        result = run_piece(vec, start, vec.words.size(), list);
        cmd_state.status_value = result;
    }

    if (core_state.debug != 0) trace_freeing(vec.words);
    clear_bits(DO_PIPE | IS_PIPE);
    if (rest) {
        std::optional<word_vec_t> next = mk_argv(*rest, true);
        if (next) {
            clear_bits(IGN_SIGS);
            result = do_command(std::move(*next), list);
            set_bits(IGN_SIGS);
        } else {
            // The rest failed to expand or to split (the reason is printed).
            result = -1;
        }
    }
    clear_bits(IGN_SIGS);
    return result;
}

int exec_argv(int argc, argv_t& argv, msg_list_t* list) {
    msg_list_t own_list;
    if (!list) list = &own_list;
    if (argc <= 0 || argv.empty() || argv[0].empty() || argv[0] == "\\")
        return empty_command(list);
    // The backslash only kept the name from being taken as a command alias.
    if (argv[0][0] == '\\') argv[0].erase(0, 1);
    if (core_state.debug != 0) print("executing: " + join_words(argv) + "\n");
    // A command line that runs itself (an alias of eval, a variable that evals itself, a
    // backquote list calling its own alias) would otherwise recurse until the stack ends.
    if (cmd_state.command_depth >= MAX_COMMAND_DEPTH) {
        print(argv[0] + ": commands nested too deeply (more than " +
              std::to_string(MAX_COMMAND_DEPTH) + ").\n");
        return -1;
    }
    nesting_t nested(cmd_state.command_depth);
    bool armed = !(core_state.glob_flags & IGN_SIGS);
    try {
        return run_words(argv, list);
    } catch (const interrupt_unwind_t&) {
        // Not armed: the interrupt belongs to an outer command.
        if (!armed) throw;
        return -1;
    }
}

void install_command_language() {
    command_seam.expand_line = expand_line;
    command_seam.run_line = run_line;
    command_seam.find_command = find_command;
    command_seam.next_history_event = [] { return cmd_state.history.hist_count + 1; };
}

}  // namespace pelm
