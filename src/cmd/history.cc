#include "cmd/history.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <string_view>

#include "base/base.h"
#include "cmd/cmd.h"
#include "folder/folder.h"
#include "platform/regex.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool in_set(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// The reference messages are kept quiet by nonobang.
void say(const hist_env_t& env, const std::string& text) {
    if (!env.nonobang) print(text);
}

// Digits at text[at], moved past; large values stop at INT_MAX instead of wrapping.
int take_number(std::string_view text, std::size_t& at) {
    long long v = 0;
    while (at < text.size() && is_digit(text[at])) {
        // The cap is applied at each digit, so v * 10 stays far inside long long however many
        // digits follow.
        v = std::min<long long>(v * 10 + (text[at] - '0'), INT_MAX);
        ++at;
    }
    return static_cast<int>(v);
}

std::string join(const std::vector<std::string>& words, std::size_t first, std::size_t last) {
    std::string out;
    // last is inclusive. The size check also covers an empty list, where a caller's size() - 1
    // wraps to a huge value: the result is then an empty string.
    for (std::size_t i = first; i <= last && i < words.size(); ++i) {
        if (i > first) out += ' ';
        out += words[i];
    }
    return out;
}

const history_event* find_event(const history_list_t* h, int n) {
    if (!h || h->events.empty()) return nullptr;
    // The index is worked out from the oldest event's number, which holds because add_history
    // numbers events without gaps and drops them from the front alone. With event 5 at the front,
    // n = 7 gives index 2.
    long long at = static_cast<long long>(n) - h->events.front().number;
    if (at < 0 || at >= static_cast<long long>(h->events.size())) return nullptr;
    return &h->events[static_cast<std::size_t>(at)];
}

// One pass over the line, word by word.
class hist_pass_t {
public:
    // The line, the previous words and env are held by reference or pointer, so they must outlive
    // the pass. env is not const because hist_ref may set print_only in it.
    hist_pass_t(const std::string& line, const std::vector<std::string>* prev_words,
                hist_env_t& env)
        : in_(line), prev_words_(prev_words), env_(env) {}

    bool expanded = false;

    std::optional<std::string> run() {
        for (;;) {
            if (!in_sq_)
                while (at_ < in_.size() && is_white(in_[at_])) ++at_;
            if (at_ >= in_.size()) break;
            if (!copy_word()) return std::nullopt;
            // The single quote is still open here only when the line ended inside it. No blank is
            // added then, since it would become part of the quoted text.
            if (!in_sq_) {
                ++word_number_;
                out_ += ' ';
            }
        }
        // Words are separated by one blank; none is left after the last, where it would
        // become part of a word ending in a backslash.
        if (!out_.empty() && out_.back() == ' ' && !in_sq_) out_.pop_back();
        return out_;
    }

private:
    bool too_long() {
        if (out_.size() < MAXLINELEN) return false;
        print("argument list too long.\n");
        return true;
    }

    char prev_out() const { return out_.empty() ? '\0' : out_.back(); }

    // Before c: would a message list start here, right after a command name?
    bool splits_list(char c) const {
        // The previous character must not itself belong to a list or be a blank, so "p5" is split
        // but the "5" of "p 5" or of "; 5" is not. An escape earlier in the word also prevents the
        // split: "\p5" stays whole.
        return word_number_ == 0 && !in_sq_ && !escaped_in_word_ && !out_.empty() &&
               in_set(c, "0123456789{}*$^.") && !in_set(prev_out(), "0123456789{}-^. \t");
    }

    bool word_ends_here() const {
        // copy_word calls this after taking at least one character, so in_[at_ - 1] exists. The
        // end of the line ends a word even inside an open quote, which keeps the loop there from
        // reading past it.
        if (at_ >= in_.size()) return true;
        if (in_sq_) return false;
        char c = in_[at_];
        return (is_blank(c) || c == ';' || c == '|') && in_[at_ - 1] != '\\';
    }

    bool copy_word() {
        escaped_in_word_ = false;
        for (;;) {
            if (too_long()) return false;
            char c = in_[at_++];
            if (!in_sq_ && (c == ';' || c == '|')) {
                // run() adds one after each word, so -1 makes the next word number 0, a command
                // name again. "p;d3" thus becomes "p ; d 3".
                word_number_ = -1;
                // run() has normally put a blank before the separator. One is missing when the
                // word ends in an escaped backslash, because word_ends_here() does not stop after
                // a backslash.
                if (!is_white(prev_out()) && !out_.empty()) out_ += ' ';
                out_ += c;
                return true;
            }
            if (splits_list(c)) {
                // For "d3-5" the output is "d", a blank and "3", and the loop below takes "-5"
                // along. Setting the word number to 1 keeps the rest of the word from being split
                // again.
                out_ += ' ';
                out_ += c;
                while (at_ < in_.size() && in_set(in_[at_], "0123456789-,${}.")) out_ += in_[at_++];
                word_number_ = 1;
            } else if (c == '\'') {
                in_sq_ = !in_sq_;
                out_ += c;
            } else if (c == '"' && !in_sq_) {
                copy_double_quoted();
            } else if (c == '!' && is_reference()) {
                if (!substitute()) return false;
            } else if (c == '\\') {
                escaped_in_word_ = true;
                if (at_ < in_.size()) {
                    char next = in_[at_++];
                    // "\!" loses its backslash here and gives a plain "!". Other pairs keep theirs
                    // for the tokenizer to interpret. Taking both characters at once also keeps an
                    // escaped quote or separator from acting as one.
                    if (next != '!') out_ += c;
                    out_ += next;
                } else {
                    out_ += c;
                }
            } else {
                out_ += c;
            }
            if (word_ends_here()) return true;
        }
    }

    // At the character after a "!": does a reference start here?
    bool is_reference() const {
        // A "!" at the end of the line, or before white space or a backslash, is an ordinary
        // character. Single quotes do not protect a "!"; double quotes do, since
        // copy_double_quoted() takes their content whole.
        return env_.bang_special && at_ < in_.size() && in_[at_] != '\\' && !is_white(in_[at_]);
    }

    // Replaces the reference after a "!"; false when the line must fail. With nonobang a
    // failed reference stays as typed.
    bool substitute() {
        std::string words;
        std::optional<std::size_t> len =
            hist_ref(std::string_view(in_).substr(at_), words, prev_words_, env_);
        if (!len) {
            if (!env_.nonobang) return false;
            // at_ still points just after the "!", so the text of the failed reference is copied
            // next like any other.
            out_ += '!';
            return true;
        }
        expanded = true;
        if (out_.size() + words.size() >= MAXMSGLINE) {
            print("argument list too long.\n");
            return false;
        }
        out_ += words;
        // The words went straight to out_ and at_ skips the reference, so quotes or "!" inside the
        // inserted words are not interpreted again by this pass.
        at_ += *len;
        return true;
    }

    // Nothing is special inside double quotes but an escaped "!". An unclosed quote keeps
    // only the quote itself, so that the tokenizer reports it.
    void copy_double_quoted() {
        std::size_t close = in_.find('"', at_);
        out_ += '"';
        if (close == std::string::npos) {
            at_ = in_.size();
            return;
        }
        for (; at_ < close; ++at_) {
            // Skipping the backslash leaves the "!" to be copied on the next turn of the loop.
            if (in_[at_] == '\\' && at_ + 1 < close && in_[at_ + 1] == '!') continue;
            out_ += in_[at_];
        }
        out_ += '"';
        at_ = close + 1;
    }

    const std::string& in_;
    const std::vector<std::string>* prev_words_;
    hist_env_t& env_;
    std::string out_;
    std::size_t at_ = 0;
    bool in_sq_ = false;
    bool escaped_in_word_ = false;
    // Position of the current word in its command; 0 is the command name, the one word
    // splits_list() may divide.
    int word_number_ = 0;
};

}  // namespace

std::optional<std::string> hist_expand(const std::string& line,
                                       const std::vector<std::string>* prev_words,
                                       bool* expanded, hist_env_t& env) {
    // Even a line without references comes back changed if its words were separated by more than
    // one blank: "  p   3 " gives "p 3".
    hist_pass_t pass(line, prev_words, env);
    std::optional<std::string> out = pass.run();
    if (expanded) *expanded = pass.expanded;
    return out;
}

std::optional<std::size_t> hist_search(std::string_view text, int& n, const hist_env_t& env) {
    const bool anywhere = !text.empty() && text[0] == '?';
    std::string_view pattern;
    std::size_t resume = 0;
    if (anywhere) {
        std::size_t close = text.find('?', 1);
        pattern =
            text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        resume = close == std::string_view::npos ? text.size() : close + 1;
    } else {
        // A separator ends the search as it ends the word, so "!v;p" is two commands.
        resume = std::min(text.find_first_of(": \t\n;|"), text.size());
        pattern = text.substr(0, resume);
    }
    const int newest = env.history ? env.history->hist_count : 0;
    if (pattern.empty()) {
        n = newest;
        return resume;
    }
    // The prefix form is the same expression held to the start of the first word.
    platform::ere_t re;
    std::string expression = anywhere ? std::string(pattern) : "^(" + std::string(pattern) + ")";
    platform::ere_compile_t compiled = re.compile(expression);
    if (compiled == platform::ere_compile_t::too_complex)
        say(env, std::string(pattern) + ": search pattern too complex\n");
    if (compiled != platform::ere_compile_t::ok) return std::nullopt;
    if (env.history) {
        const auto& events = env.history->events;
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->words.empty()) continue;
            bool hit = re.search(anywhere ? join(it->words, 0, it->words.size() - 1)
                                          : it->words[0]);
            if (hit) {
                n = it->number;
                return resume;
            }
        }
    }
    say(env, std::string(pattern) + ": event not found\n");
    return std::nullopt;
}

std::optional<std::size_t> hist_ref(std::string_view text, std::string& out,
                                    const std::vector<std::string>* prev_words, hist_env_t& env) {
    // text starts just after the "!". Clearing out first means that a failure, or a selection of
    // no words, leaves it empty.
    out.clear();
    std::string_view ref = text;
    std::size_t braced_end = 0;
    if (!text.empty() && text[0] == '{') {
        std::size_t close = text.find('}');
        if (close == std::string_view::npos) {
            say(env, "Unmatched '}'");
            return std::nullopt;
        }
        // The braces limit what the reference can read and are consumed with it: "{vi:1}x" reads
        // "vi:1" and returns 6, so "x" joins directly onto the inserted words.
        ref = text.substr(1, close - 1);
        braced_end = close + 1;
    }
    const int count = env.history ? env.history->hist_count : 0;
    std::size_t at = 0;
    int n = count;
    if (!ref.empty() && in_set(ref[0], "!:$*")) {
        // A second "!" is consumed, but ":", "$" and "*" stay in place for the selector code
        // below, so "!$" means the last word of the newest event.
        if (ref[0] == '!') ++at;
    } else if (!ref.empty() &&
               (is_digit(ref[0]) || (ref[0] == '-' && ref.size() > 1 && is_digit(ref[1])))) {
        bool minus = ref[0] == '-';
        if (minus) ++at;
        int v = take_number(ref, at);
        // Counting back starts at the newest event: with count 10, "-1" gives 10 and "-2" gives 9.
        n = minus ? static_cast<int>(
                        std::max<long long>(static_cast<long long>(count) - v + 1, INT_MIN))
                  : v;
    } else {
        std::optional<std::size_t> len = hist_search(ref, n, env);
        if (!len) return std::nullopt;
        at = *len;
    }

    // The newest event stands for the words the caller gave (an alias's arguments).
    const std::vector<std::string>* words = nullptr;
    if (n == count) {
        if (!prev_words || prev_words->empty()) {
            say(env, "You haven't done anything yet!\n");
            return std::nullopt;
        }
        words = prev_words;
    } else {
        const history_event* ev = nullptr;
        // The window is checked as well as the list, because the list is trimmed only when a
        // command is added. With count 10 and hist_size 3, events 8 to 10 can be reached and 7 has
        // expired.
        if (n > 0 && n <= count &&
            static_cast<long long>(n) > static_cast<long long>(count) - env.hist_size)
            ev = find_event(env.history, n);
        if (!ev || ev->words.empty()) {
            if (n <= 0)
                say(env, "You haven't done that many commands, yet.\n");
            else
                say(env, "Event " + std::to_string(n) +
                             (n > count ? " hasn't happened yet.\n" : " expired.\n"));
            return std::nullopt;
        }
        words = &ev->words;
    }

    // Both branches above rejected an empty word list, so last_word is at least 0. Without a
    // selector the whole event is taken.
    const long long last_word = static_cast<long long>(words->size()) - 1;
    long long first = 0;
    long long last = last_word;
    bool nothing = false;  // "*" of a one-word event: an empty, valid selection
    if (at < ref.size() && in_set(ref[at], ":$*-")) {
        bool range = false;
        if (ref[at] == ':') {
            ++at;
            if (at < ref.size() && is_digit(ref[at])) first = take_number(ref, at);
        }
        if (at < ref.size() && ref[at] == '-') {
            range = true;
            ++at;
        }
        char c = at < ref.size() ? ref[at] : '\0';
        if (is_digit(c)) {
            last = take_number(ref, at);
        } else if (c == 'p') {
            env.print_only = true;
            ++at;
        } else if (c == '*') {
            ++at;
            if (!range) {
                first = 1;
                nothing = last_word == 0;
            }
        } else if (c == '$') {
            ++at;
            // In a range such as "2-$" the start is kept and last already names the final word;
            // alone, "$" selects just that word.
            if (!range) first = last;
        } else if (range && last > first) {
            --last;  // "n-" runs to the last word but one
        } else {
            // With no end given a single word is selected: ":2" sets first to 2 and last follows
            // it. A start beyond the event is caught by the check below.
            last = first;
        }
    }
    const std::size_t end = braced_end ? braced_end : at;
    // For "*" on a one-word event first is 1 and last_word is 0, which the next check would
    // reject, so this return must come before it.
    if (nothing) return end;
    if (first > last_word || last > last_word || first > last) {
        say(env, "Bad argument selector.\n");
        if (env.nonobang) return end;
        return std::nullopt;
    }
    if (env.debug > 3) print("history expanding from " + join(*words, 0, words->size() - 1) + "\n");
    out = join(*words, static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    return end;
}

void add_history(const std::vector<std::string>& words) {
    if (words.empty()) return;
    history_list_t& h = cmd_state.history;
    const int size = std::max(settings_state.history_size, 1);
    try {
        h.events.push_back(history_event{h.hist_count + 1, words});
    } catch (const std::bad_alloc&) {
        sys_error("can't increment history", ENOMEM);
        return;
    }
    // Counting after the push means a failed allocation leaves no gap in the numbers, on which
    // find_event() relies.
    ++h.hist_count;
    // A loop, because history_size may have been lowered since the last command. With size 3 and
    // hist_count 10, event 7 is dropped and 8 stays.
    while (!h.events.empty() && h.hist_count - h.events.front().number >= size)
        h.events.pop_front();
}

std::string format_prompt(std::string_view format) {
    return format_prompt(folder_state.current_msg, format, cmd_state.history.hist_count + 1);
}

bool take_print_only() {
    bool was = cmd_state.print_only;
    // Reading the request clears it, so one request affects one command.
    cmd_state.print_only = false;
    return was;
}

int history_cmd(int, argv_t& argv, msg_list_t*) {
    bool numbers = true;
    bool backwards = false;
    std::size_t i = 1;
    for (; i < argv.size() && !argv[i].empty() && argv[i][0] == '-'; ++i) {
        for (char c : std::string_view(argv[i]).substr(1)) {
            if (c == 'h')
                numbers = false;
            else if (c == 'r')
                backwards = true;
            else
                return cmd_help_for("history");
        }
    }
    const history_list_t& h = cmd_state.history;
    if (h.events.empty()) {
        print("No history yet.\n");
        return -1;
    }
    const long long size = std::max(settings_state.history_size, 1);
    long long count = size;
    if (i < argv.size()) {
        const std::string& word = argv[i];
        if (word.empty() || !is_digit(word[0])) {
            print("history: badly formed number\n");
            return -1;
        }
        if (i + 1 < argv.size()) {
            print("history: too many arguments\n");
            return -1;
        }
        std::size_t at = 0;
        count = take_number(word, at);
    }
    // The count is held to the history size and to the number of commands so far: asking for 50
    // after 10 commands, with room for 100, gives 10.
    if (count > size || count > h.hist_count) count = std::min<long long>(size, h.hist_count);

    auto line_of = [&](const history_event& ev) {
        std::string line;
        if (numbers) {
            std::string num = std::to_string(ev.number);
            // Numbers are padded to four columns, so 12 gets two blanks in front; longer ones are
            // printed in full.
            if (num.size() < 4) line.assign(4 - num.size(), ' ');
            line += num + "  ";
        }
        return line + join(ev.words, 0, ev.words.size() - 1);
    };
    std::vector<std::string> lines;
    if (backwards) {
        for (auto it = h.events.rbegin();
             it != h.events.rend() && static_cast<long long>(lines.size()) < count; ++it)
            lines.push_back(line_of(*it));
    } else {
        // The newest count events are shown; older ones are named as skipped.
        for (const history_event& ev : h.events) {
            // With hist_count 10 and count 3, events up to 7 are skipped and 8 to 10 are shown.
            if (ev.number <= h.hist_count - count) {
                print("skipping " + std::to_string(ev.number) + "\n");
                continue;
            }
            if (static_cast<long long>(lines.size()) >= count) break;
            lines.push_back(line_of(ev));
        }
    }
    // A count of 0 leaves no lines, and the pager is then not started.
    if (!lines.empty()) (void)help_display(lines);
    return 0;
}

}  // namespace pelm
