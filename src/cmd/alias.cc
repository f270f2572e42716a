#include "cmd/alias.h"

#include <cstddef>
#include <string>
#include <vector>

#include "base/base.h"
#include "cmd/cmd.h"

namespace pelm {
namespace {

using words_t = std::vector<std::string>;

// The line's words arrive unexpanded, so a quoted or escaped ";" keeps its quote or
// backslash and only a bare one is a separator.
bool is_separator(const std::string& word) { return word == ";" || word == "|"; }

// One level of nesting for as long as an expansion runs, on every way out.
class nesting_guard_t {
public:
    explicit nesting_guard_t(int& nesting) : nesting_(nesting) { ++nesting_; }
    nesting_guard_t(const nesting_guard_t&) = delete;
    nesting_guard_t& operator=(const nesting_guard_t&) = delete;
    ~nesting_guard_t() { --nesting_; }

private:
    int& nesting_;
};

void append_words(std::string& out, const words_t& words, std::size_t first) {
    for (std::size_t i = first; i < words.size(); ++i) {
        if (i > first) out += ' ';
        out += words[i];
    }
}

bool fits(const std::string& out, std::size_t more) {
    if (out.size() + more <= MAXLINELEN) return true;
    print("Not enough buffer space.\n");
    return false;
}

int expand_words(const words_t& argv, std::string& out, alias_env_t& env, bool& changed);

// The alias text for one command: its "!" references take the command's own words (word
// 0 is the alias name); without any, the arguments follow the text. None after a message.
std::optional<std::string> alias_text(const std::string& text, const words_t& command,
                                      const alias_env_t& env) {
    hist_env_t hist = env.hist;
    bool referenced = false;
    std::optional<std::string> result = hist_expand(text, &command, &referenced, hist);
    if (!result) return std::nullopt;
    if (!referenced && command.size() > 1) {
        if (!result->empty()) *result += ' ';
        append_words(*result, command, 1);
    }
    return result;
}

// One command (no separators in it) appended to out, expanded when it is an alias.
int expand_command(const words_t& command, std::string& out, alias_env_t& env, bool& changed) {
    if (command.empty()) return 0;
    std::optional<std::string> text;
    // The alias whose text this is may call the real command of its own name.
    if (command[0] != env.expanding) text = alias_value(command[0], env);
    if (!text) {
        append_words(out, command, 0);
        return 0;
    }
    changed = true;
    std::optional<std::string> result = alias_text(*text, command, env);
    if (!result) return -1;
    if (!fits(out, result->size())) return -1;
    std::optional<word_vec_t> words = mk_argv(*result, false);
    // An empty alias text leaves an empty command.
    if (!words) return 0;
    return expand_words(words->words, out, env, changed);
}

int expand_words(const words_t& argv, std::string& out, alias_env_t& env, bool& changed) {
    nesting_guard_t level(env.nesting);
    if (env.nesting >= ALIAS_NESTING_LIMIT) {
        print("Alias loop.\n");
        return -1;
    }
    std::size_t i = 0;
    while (i < argv.size()) {
        std::size_t end = i;
        while (end < argv.size() && !is_separator(argv[end])) ++end;
        words_t command(argv.begin() + static_cast<std::ptrdiff_t>(i),
                        argv.begin() + static_cast<std::ptrdiff_t>(end));
        if (expand_command(command, out, env, changed) < 0) return -1;
        env.expanding.reset();
        if (end == argv.size()) break;
        out += ' ';
        out += argv[end];
        out += ' ';
        i = end + 1;
        while (i < argv.size() && argv[i] == ";") ++i;
    }
    return fits(out, 0) ? 0 : -1;
}

}  // namespace

std::optional<std::string> alias_value(const std::string& name, alias_env_t& env) {
    if (!env.lookup) return std::nullopt;
    std::optional<std::string> text = env.lookup(name);
    if (!text) return std::nullopt;
    env.expanding = name;
    if (env.warning && env.kind) {
        command_kind_t kind = env.kind(name);
        if (kind == command_kind_t::real)
            print("(real command: \"" + name + "\" aliased to \"" + *text + "\")\n");
        else if (kind == command_kind_t::ucb)
            print("(ucb-command: \"" + name + "\" aliased to \"" + *text + "\")\n");
    }
    return text;
}

int alias_expand(std::string* buffer, const std::vector<std::string>& argv, alias_env_t& env) {
    std::string out;
    bool changed = false;
    if (expand_words(argv, out, env, changed) < 0) return -1;
    // A line without aliases stays exactly as the history pass left it.
    if (changed) *buffer = std::move(out);
    return 0;
}

}  // namespace pelm
