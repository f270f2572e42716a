// The source command and src_lines: init files with comments, continued lines and
// if/else/endif blocks.
#include "cmd/source.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/base.h"
#include "cmd/cmd.h"
#include "dos/dos.h"
#include "folder/folder.h"
#include "platform/console.h"
#include "platform/environ.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {

source_state_t source_state;

namespace {

// Lines longer than this are not kept whole while reading; they are too long anyway.
constexpr std::size_t LINE_KEEP_MAX = 65536;
constexpr std::size_t READ_PIECE = 4096;
constexpr std::string_view WHITE = " \t\r\n\f\v";

void report(const src_reading_t& r, const std::string& text) {
    print(r.file_name + ": line " + std::to_string(r.line_no) + ": " + text);
}

// ---- Reading lines ----

// One physical line, its line end and trailing white space removed, counted. False at
// the end of the file. *too_long when it held more than can be kept.
bool read_physical(src_reading_t& r, std::string& line, bool* too_long) {
    line.clear();
    *too_long = false;
    std::string piece;
    bool any = false;
    while (platform::read_line(r.file, piece, READ_PIECE)) {
        // A huge file is a long loop like any other: Ctrl-C or a termination ends it.
        platform::poll();
        any = true;
        if (line.size() < LINE_KEEP_MAX)
            line += piece;
        else
            *too_long = true;
        if (piece.back() == '\n') break;
    }
    if (!any) return false;
    ++r.line_no;
    std::size_t keep = line.find_last_not_of(WHITE);
    line.resize(keep == std::string::npos ? 0 : keep + 1);
    return true;
}

enum class line_read_t { line, too_long, end };

// One line with its continuations joined: a last backslash becomes a blank and the next
// physical line follows. A joined line past MAXLINELEN characters is too long: it is
// dropped whole, since running its cut-off rest as a command of its own would be wrong.
line_read_t read_logical(src_reading_t& r, std::string& line) {
    bool too_long = false;
    if (!read_physical(r, line, &too_long)) return line_read_t::end;
    std::string next;
    while (!line.empty() && line.back() == '\\') {
        line.back() = ' ';
        bool next_long = false;
        if (!read_physical(r, next, &next_long)) break;
        too_long = too_long || next_long;
        if (line.size() < LINE_KEEP_MAX) line += next;
    }
    if (too_long || line.size() > MAXLINELEN) return line_read_t::too_long;
    return line_read_t::line;
}

// Cuts off a comment ("#" outside quotes). False after reporting a quote that is not
// closed on the line; a backslash protects the next character from both rules.
bool cut_comment(const src_reading_t& r, std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\') {
            ++i;
        } else if (c == '"' || c == '\'') {
            std::size_t close = line.find(c, i + 1);
            if (close == std::string::npos) {
                report(r, std::string("unbalanced ") + c + ".\n");
                return false;
            }
            i = close;
        } else if (c == '#') {
            line.resize(i);
            break;
        }
    }
    return true;
}

// An "if" line whose words could not be made (an undefined variable, say).
bool opens_if(const std::string& line) {
    std::size_t at = line.find_first_not_of(WHITE);
    if (at == std::string::npos || line.compare(at, 2, "if") != 0) return false;
    return at + 2 == line.size() || WHITE.find(line[at + 2]) != std::string_view::npos;
}

// ---- Conditions ----

enum class cond_t { no, yes, error };

cond_t to_cond(bool b) { return b ? cond_t::yes : cond_t::no; }

// -e: the file exists; -z: it exists and is empty. A name the path expander rejects counts
// as true, and so does a directory for -e.
bool file_test(const std::string& test, const std::string& name) {
    path_result_t path = getpath(name, path_need_t::may_be_new);
    if (path.kind == path_kind_t::error) return true;
    if (path.kind == path_kind_t::directory && test == "-e") return true;
    std::optional<platform::file_status_t> st = platform::file_status(path.path);
    if (!st) return false;
    return test == "-e" || st->size == 0;
}

bool number_is_not_zero(const std::string& word) {
    for (char c : word) {
        if (c < '0' || c > '9') break;
        if (c != '0') return true;
    }
    return false;
}

bool unary_test(const std::string& word) {
    const std::uint32_t flags = core_state.glob_flags;
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') return number_is_not_zero(word);
    if (word == "redirect") return !platform::stdin_is_tty();
    if (word == "is_shell") return !core_state.mailfile.empty();
    if (word == "is_sending") return flags & IS_SENDING;
    if (word == "hdrs_only") return core_state.option_record.hdrs_only_given;
    if (word == "iscurses") return flags & PRE_CURSES;
    return false;
}

cond_t comparison(const src_reading_t& r, const argv_t& w) {
    std::string where = r.file_name + ": " + std::to_string(r.line_no) + ": ";
    if (w.size() != 4) {
        print(where + "argument count error: " + std::to_string(w.size()) + " args.\n");
        return cond_t::error;
    }
    const std::string& op = w[2];
    if (op == "==") return to_cond(w[1] == w[3]);
    if (op == "!=") return to_cond(w[1] != w[3]);
    if (op == "=~") return to_cond(glob_match(w[1], w[3]));
    if (op == "!~") return to_cond(!glob_match(w[1], w[3]));
    print(where + "use `==' or `!=' only.\n");
    return cond_t::error;
}

// The condition of an if line; w[0] is "if". Errors are reported here.
cond_t evaluate(const src_reading_t& r, const argv_t& w) {
    if (w.size() < 2 || w[1].empty()) {
        report(r, "if what?\n");
        return cond_t::error;
    }
    bool negate = w[1][0] == '!';
    std::string test = w[1];
    std::size_t test_at = 1;
    if (negate && test.size() == 1) {
        if (w.size() < 3) {
            report(r, "syntax error: \"if ! <what?>\"\n");
            return cond_t::error;
        }
        test = w[2];
        test_at = 2;
    } else if (negate) {
        test.erase(0, 1);
    }
    cond_t result;
    if (test == "-e" || test == "-z") {
        // Without a word after the test there is no file to test.
        std::size_t most = negate ? 4 : 3;
        if (w.size() > most || w.size() <= test_at + 1) {
            report(r, "if " + test + " \"filename\"\n");
            return cond_t::error;
        }
        result = to_cond(file_test(test, w.back()));
    } else if (!negate && w.size() > 2) {
        result = comparison(r, w);
        if (result == cond_t::error) return result;
    } else {
        result = to_cond(unary_test(test));
    }
    if (negate) result = result == cond_t::yes ? cond_t::no : cond_t::yes;
    return result;
}

// ---- Blocks ----

// The state of one reading: executing or skipping, and the open blocks.
class block_reader_t {
public:
    block_reader_t(src_reading_t& r, int level, bool nested)
        : r_(r), level_(level), nested_(nested) {}

    int run() {
        std::string line;
        for (;;) {
            line_read_t got = read_logical(r_, line);
            if (got == line_read_t::end) break;
            if (got == line_read_t::too_long) {
                report(r_, "line too long.\n");
                continue;
            }
            if (!cut_comment(r_, line)) continue;
            std::optional<word_vec_t> vec =
                executing_ ? make_command(line, nullptr) : mk_argv(line, false);
            if (!vec || vec->words.empty()) {
                if (opens_if(line)) open_false_block();
                continue;
            }
            const std::string& first = vec->words[0];
            if (first == "endif") {
                if (on_endif()) return 1;
            } else if (first == "else") {
                on_else();
            } else if (first == "if") {
                on_if(vec->words);
            } else if (executing_ && first == "exit") {
                level_ = else_level_ = endif_level_ = 0;
                r_.stopped_by_exit = true;
                break;
            } else if (executing_) {
                do_command(std::move(*vec), &core_state.msg_list);
            }
        }
        return finish();
    }

private:
    void open_false_block() {
        ++level_;
        else_level_ = level_;
        executing_ = false;
    }

    // True when a nested reading reached the endif that closes its block.
    bool on_endif() {
        if (level_ == 0) {
            report(r_, "endif with no \"if\".\n");
            return false;
        }
        if (endif_level_ == level_) {
            if (endif_level_ <= else_level_ || else_level_ == 0) {
                executing_ = true;
                else_level_ = 0;
            }
            endif_level_ = 0;
        }
        if (else_level_ == level_) {
            executing_ = !executing_;
            else_level_ = 0;
        }
        --level_;
        if (level_ == 0) {
            if (nested_) return true;
            executing_ = true;
        }
        return false;
    }

    void on_else() {
        if (level_ == 0) {
            report(r_, "if-less \"else\".\n");
            return;
        }
        if (else_level_ == 0 && endif_level_ == 0 && !executing_) {
            // The if of this block was in error: its else branch runs.
            if (!read_block()) return;
            --level_;
        } else if (else_level_ == level_ || level_ == 1) {
            else_level_ = 0;
            executing_ = !executing_;
            if (!executing_) endif_level_ = level_;
        }
    }

    void on_if(const argv_t& words) {
        ++level_;
        if (!executing_) {
            if (endif_level_ == 0) endif_level_ = level_;
            return;
        }
        executing_ = false;
        switch (evaluate(r_, words)) {
        case cond_t::error:
            break;
        case cond_t::yes:
            if (!read_block()) break;
            --level_;
            break;
        case cond_t::no:
            else_level_ = level_;
            break;
        }
    }

    // Reads the branch that runs as a nested reading; executing_ becomes its result. Past
    // MAX_IF_DEPTH the block is reported and skipped to its endif instead (false).
    bool read_block() {
        if (r_.if_depth >= MAX_IF_DEPTH) {
            report(r_, "if nested too deeply.\n");
            executing_ = false;
            endif_level_ = level_;
            return false;
        }
        ++r_.if_depth;
        executing_ = src_lines(r_, 1, true) == 1;
        --r_.if_depth;
        return true;
    }

    int finish() {
        if (level_ != 0 && !r_.stopped_by_exit) print(r_.file_name + ": missing endif\n");
        // Every enclosing reading must end too.
        if (nested_) std::fseek(r_.file, 0, SEEK_END);
        return 0;
    }

    src_reading_t& r_;
    int level_;
    bool nested_;
    bool executing_ = true;
    int else_level_ = 0;
    int endif_level_ = 0;
};

// ---- Finding the file ----

std::optional<std::string> non_empty_env(std::string_view name) {
    std::optional<std::string> v = platform::env_get(name);
    if (v && !v->empty()) return v;
    return std::nullopt;
}

// The user's init file. None for the start-up call when the user has none.
std::optional<std::string> user_init_file(bool startup) {
    if (auto v = non_empty_env("PELMRC")) return v;
    if (auto v = non_empty_env("MAILRC")) return v;
    // Without a home there is no file of the user's own: the shared temp directory, where
    // anyone may leave a pelm.rc, is never a source of commands.
    std::optional<std::string> home = get_var("home");
    if (home && !home->empty()) {
        for (const char* name : {"pelm.rc", "no_alt_mail_file"}) {
            std::string path = *home + "/" + name;
            if (platform::file_access_host(path, platform::ACCESS_READ) == 0) return path;
        }
    }
    if (startup) return std::nullopt;
    return core_state.lib_dir + "/pelm.rc";
}

}  // namespace

int src_lines(src_reading_t& reading, int level, bool nested) {
    return block_reader_t(reading, level, nested).run();
}

int source_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("source");
    const bool in_pipe_or_macro =
        core_state.glob_flags & (DO_PIPE | IS_PIPE | IN_MACRO | LINE_MACRO);
    std::optional<std::string> name = argc > 1 ? argv[1] : user_init_file(argc == 0);
    if (!name) return -1;

    path_result_t path = getpath(*name, path_need_t::must_exist);
    if (path.kind != path_kind_t::file && *name == core_state.lib_dir + "/pelm.rc") {
        // Without the library's pelm.rc its mail.rc serves; without both, nothing is said.
        path = getpath(core_state.lib_dir + "/mail.rc", path_need_t::must_exist);
        if (path.kind != path_kind_t::file) return -1;
    }
    if (path.kind == path_kind_t::error) {
        print(*name + ": " + path.path + "\n");
        return -1;
    }
    if (path.kind == path_kind_t::directory) {
        print(path.path + " is a directory.\n");
        return -2;
    }
    if (source_state.depth >= MAX_SOURCE_DEPTH) {
        print(path.path + ": too many nested source commands.\n");
        return -1;
    }
    platform::file_t file = platform::open_stream(path.path, "r");
    if (!file) {
        int err = errno;
        if (err != ENOENT) sys_error("Can't open " + path.path, err);
        return -1;
    }
    {
        // The file's lines are command lines of their own: no pipe is running for them,
        // and "!" is no history character in them.
        nesting_t nesting(source_state.depth);
        flags_guard_t keep(IGN_BANG | DO_PIPE | IS_PIPE);
        core_state.glob_flags &= ~(DO_PIPE | IS_PIPE);
        core_state.glob_flags |= IGN_BANG;
        src_reading_t reading;
        reading.file_name = path.path;
        reading.file = file.get();
        (void)src_lines(reading, 0, false);
    }
    return in_pipe_or_macro ? -1 : 0;
}

std::string source_command_line(std::string_view file) {
    std::string line = "source ";
    if (file.find_first_of(" \t\n;|\"'\\$!~`") == std::string_view::npos) return line.append(file);
    // Single quotes keep "$", ";" and "|" from the expansion and the tokenizer; what they
    // cannot hold goes in double quotes: the quote itself, a backslash (which the history
    // pass would pair with the closing quote), "!" (a history reference even inside
    // single quotes) and white space (so that no "~" follows a blank).
    bool in_single = false;
    for (char c : file) {
        bool own = c == '\'' || c == '\\' || c == '!' || c == ' ' || c == '\t' || c == '\n';
        if (own) {
            if (in_single) line += '\'';
            in_single = false;
            line += '"';
            line += c;
            line += '"';
            continue;
        }
        if (!in_single) line += '\'';
        in_single = true;
        line += c;
    }
    if (in_single) line += '\'';
    return line;
}

}  // namespace pelm
