#include "cmd/history.h"

#include <string_view>

#include "core/core.h"

namespace pelm {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool in_set(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// One pass over the line, word by word.
class hist_pass_t {
public:
    explicit hist_pass_t(const std::string& line) : in_(line) {}

    std::optional<std::string> run() {
        for (;;) {
            if (!in_sq_)
                while (at_ < in_.size() && is_white(in_[at_])) ++at_;
            if (at_ >= in_.size()) break;
            if (!copy_word()) return std::nullopt;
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
        return word_number_ == 0 && !in_sq_ && !escaped_in_word_ && !out_.empty() &&
               in_set(c, "0123456789{}*$^.") && !in_set(prev_out(), "0123456789{}-^. \t");
    }

    bool word_ends_here() const {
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
                word_number_ = -1;
                if (!is_white(prev_out()) && !out_.empty()) out_ += ' ';
                out_ += c;
                return true;
            }
            if (splits_list(c)) {
                out_ += ' ';
                out_ += c;
                while (at_ < in_.size() && in_set(in_[at_], "0123456789-,${}.")) out_ += in_[at_++];
                word_number_ = 1;
            } else if (c == '\'') {
                in_sq_ = !in_sq_;
                out_ += c;
            } else if (c == '"' && !in_sq_) {
                copy_double_quoted();
            } else if (c == '\\') {
                escaped_in_word_ = true;
                if (at_ < in_.size()) {
                    char next = in_[at_++];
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
            if (in_[at_] == '\\' && at_ + 1 < close && in_[at_ + 1] == '!') continue;
            out_ += in_[at_];
        }
        out_ += '"';
        at_ = close + 1;
    }

    const std::string& in_;
    std::string out_;
    std::size_t at_ = 0;
    bool in_sq_ = false;
    bool escaped_in_word_ = false;
    int word_number_ = 0;
};

}  // namespace

std::optional<std::string> hist_expand(const std::string& line, bool* expanded) {
    if (expanded) *expanded = false;
    return hist_pass_t(line).run();
}

}  // namespace pelm
