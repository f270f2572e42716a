#include "text/msg_list.h"

#include <algorithm>

#include "base/base.h"
#include "text/chars.h"
#include "text/tokenizer.h"

namespace pelm {
namespace {

bool is_list_char(char c) {
    return is_digit(c) || is_blank(c) || std::string_view(".^$*,-{}").find(c) != std::string_view::npos;
}

// A "-" opens a range only when what follows can go on with a list.
bool may_follow_dash(std::string_view text, std::size_t at) {
    if (at >= text.size()) return true;
    char c = text[at];
    return is_blank(c) || is_digit(c) || std::string_view("{},.*`$").find(c) != std::string_view::npos;
}

void add_current(msg_list_t* list, const list_env_t& env) {
    if (env.current_msg >= 0 && env.current_msg < env.msg_cnt) list->set(env.current_msg);
}

enum class step_t { next, stop, fail };

// One left-to-right pass over a list text; each item method reports whether the list
// goes on, ends before the item, or failed (its message already printed).
class list_parser_t {
public:
    list_parser_t(std::string_view text, msg_list_t* list, const list_env_t& env)
        : text_(text), list_(list), env_(env) {}

    std::optional<std::size_t> run() {
        step_t step = step_t::next;
        while (step == step_t::next && pos_ < text_.size()) step = item(text_[pos_]);
        if (step == step_t::fail || !finished()) {
            list_->reset();
            return std::nullopt;
        }
        return pos_;
    }

private:
    step_t item(char c) {
        if (is_digit(c) || c == '$' || c == '.' || c == '^') return number();
        if (is_blank(c)) return advance(last_num_);
        switch (c) {
        case '-': return dash();
        case ',': return range_start_ ? step_t::stop : advance(0);
        case '*': return star();
        case '{': return open_brace();
        case '}': return close_brace();
        case '`': return backquote();
        default: return step_t::stop;
        }
    }

    // Blanks keep the last number, so "1 - 3" is a range; other items end it.
    step_t advance(int last_num) {
        last_num_ = last_num;
        ++pos_;
        return step_t::next;
    }

    void mark(int first, int last) {
        for (int n = first; n <= last; ++n) list_->set(n - 1, !exclude_);
    }

    step_t number() {
        std::size_t len = 1;
        if (is_digit(text_[pos_]))
            while (pos_ + len < text_.size() && is_digit(text_[pos_ + len])) ++len;
        int n = msg_number(text_.substr(pos_, len), env_.msg_cnt, env_.current_msg);
        if (n == 0) return step_t::fail;
        mark(n, n);
        if (range_start_) {
            if (range_start_ > n) {
                print("syntax error: range sequence order reversed.\n");
                return step_t::fail;
            }
            mark(range_start_, n);
            range_start_ = 0;
        }
        last_num_ = n;
        pos_ += len;
        return step_t::next;
    }

    step_t dash() {
        if (!last_num_ || range_start_ || !may_follow_dash(text_, pos_ + 1)) return step_t::stop;
        range_start_ = last_num_;
        return advance(0);
    }

    step_t star() {
        if (range_start_) return step_t::stop;
        if (exclude_)
            list_->reset();
        else
            mark(1, env_.msg_cnt);
        return advance(0);
    }

    step_t open_brace() {
        if (exclude_ || range_start_) return step_t::stop;
        exclude_ = true;
        return advance(0);
    }

    step_t close_brace() {
        if (!exclude_) {
            print("syntax error: missing {\n");
            return step_t::stop;
        }
        exclude_ = false;
        return advance(0);
    }

    step_t backquote() {
        msg_list_t scratch;
        auto after = backquote_list(text_, pos_, &scratch, env_);
        if (!after) return step_t::fail;
        // A command run in the backquotes may have left bits past the table's end.
        const auto cnt = static_cast<std::size_t>(std::max(env_.msg_cnt, 0));
        for (std::size_t i = cnt; i < scratch.size(); ++i) scratch.reset(i);
        if (exclude_)
            *list_ &= ~scratch;
        else
            *list_ |= scratch;
        last_num_ = 0;
        pos_ = *after;
        return step_t::next;
    }

    bool finished() const {
        if (exclude_) {
            print("syntax error: unmatched }\n");
            return false;
        }
        if (range_start_) {
            print("syntax error: unfinished range\n");
            return false;
        }
        return true;
    }

    std::string_view text_;
    msg_list_t* list_;
    const list_env_t& env_;
    std::size_t pos_ = 0;
    int range_start_ = 0;  // 1-based start of a pending range, 0 for none
    int last_num_ = 0;     // the item just read was this message, 0 otherwise
    bool exclude_ = false; // inside braces: items are removed
};

// Where the list part of line ends: at its end, or, when a character that cannot belong
// to a list occurs, at the blank before the word holding it, so that a word such as
// "1-3foo" is left whole to the command. Blanks inside backquotes do not split words.
std::size_t list_text_end(std::string_view line) {
    std::size_t cut = 0;
    for (std::size_t i = 0; i < line.size();) {
        char c = line[i];
        if (c == '`') {
            std::size_t close = line.find('`', i + 1);
            if (close == std::string_view::npos) return line.size();
            i = close + 1;
            continue;
        }
        if (!is_list_char(c)) return cut;
        if (is_blank(c)) cut = i;
        ++i;
    }
    return line.size();
}

int words_covered(std::span<const std::string> words, std::size_t consumed) {
    int count = 0;
    for (const auto& w : words) {
        if (consumed == 0) break;
        consumed -= std::min(consumed, w.size() + 1);
        ++count;
    }
    return count;
}

}  // namespace

int get_msg_list(std::span<const std::string> words, msg_list_t* list, const list_env_t& env) {
    if (env.msg_cnt <= 0) {
        print("No messages.\n");
        return -1;
    }
    if (words.empty()) {
        if (!env.is_pipe) add_current(list, env);
        return 0;
    }
    std::string line = join_words(words);
    std::size_t end = list_text_end(line);
    if (end > MAXLINELEN) {
        print("message list too long.\n");
        return -1;
    }
    auto stop = parse_list(std::string_view(line).substr(0, end), list, env);
    if (!stop) return -1;
    if (*stop == 0 && !env.is_pipe) add_current(list, env);
    return words_covered(words, *stop);
}

std::optional<std::size_t> parse_list(std::string_view text, msg_list_t* list,
                                      const list_env_t& env) {
    return list_parser_t(text, list, env).run();
}

int msg_number(std::string_view word, int msg_cnt, int current_msg) {
    std::size_t i = 0;
    while (i < word.size() && is_blank(word[i])) ++i;
    bool negative = i < word.size() && word[i] == '-';
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
    // Saturate: a long run of digits is simply out of range.
    long long n = 0;
    for (; i < word.size() && is_digit(word[i]); ++i)
        if (n <= std::max(msg_cnt, MAXMSGS)) n = n * 10 + (word[i] - '0');
    if (!negative && n > 0 && n <= msg_cnt) return static_cast<int>(n);
    if (msg_cnt > 0 && !word.empty()) {
        if (word[0] == '^') return 1;
        if (word[0] == '$') return msg_cnt;
        if (word[0] == '.' && current_msg >= 0 && current_msg < msg_cnt) return current_msg + 1;
    }
    std::string text = "Invalid message number: ";
    text += word;
    text += '\n';
    print(text);
    return 0;
}

std::optional<std::size_t> backquote_list(std::string_view text, std::size_t at,
                                          msg_list_t* list, const list_env_t& env) {
    std::size_t close = text.find('`', at + 1);
    if (close == std::string_view::npos) {
        print("unmatched backquote (`)\n");
        return std::nullopt;
    }
    std::size_t start = at + 1;
    while (start < close && is_blank(text[start])) ++start;
    if (start == close) {
        print("Invalid null command\n");
        return std::nullopt;
    }
    list->reset();
    if (env.run_command) env.run_command(std::string(text.substr(start, close - start)), list);
    return close + 1;
}

std::string list_to_str(const msg_list_t& list, int msg_cnt) {
    int cnt = std::min(msg_cnt, static_cast<int>(list.size()));
    std::string out;
    for (int i = 0; i < cnt;) {
        if (!list.test(i)) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < cnt && list.test(last + 1)) ++last;
        out += std::to_string(i + 1);
        if (last == i + 1)
            out += ' ' + std::to_string(last + 1);
        else if (last > i + 1)
            out += '-' + std::to_string(last + 1);
        // Only a run that reaches the last message goes without a trailing blank.
        if (last + 1 < cnt) out += ' ';
        i = last + 1;
    }
    return out;
}

}  // namespace pelm
