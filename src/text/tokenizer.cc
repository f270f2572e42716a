// mk_argv: a command line cut into words, with or without expansion and quote removal.
#include "text/tokenizer.h"

#include <cstddef>
#include <optional>
#include <string>

#include "base/base.h"
#include "text/chars.h"

namespace pelm {
namespace {

bool ends_word(char c) { return c == ' ' || c == '\t' || c == ';' || c == '|'; }
bool is_sep_char(char c) { return c == ';' || c == '|'; }


// One run over a line. The input is never changed, so the plain mode leaves the caller's
// text as it was without having to put characters back.
struct splitter_t {
    const std::string& in;
    bool expand;
    std::size_t pos = 0;
    int errors = 0;          // unmatched quotes
    bool sep_seen = false;   // the word holds an unquoted, unescaped ";" or "|"
};

// Adds one character to the word unless that would make it longer than a line buffer
// holds: quoted text and escapes add several at a time.
bool put(std::string& word, char c) {
    if (word.size() >= MAXLINELEN) return false;
    word += c;
    return true;
}

// A backslash: kept, except that the expanding mode drops it before ";" and "|". The
// escaped character is taken as it is, so it neither ends the word nor marks a separator.
bool take_escape(splitter_t& s, std::string& word) {
    ++s.pos;
    bool has_next = s.pos < s.in.size();
    bool drop = s.expand && has_next && is_sep_char(s.in[s.pos]);
    if (!drop && !put(word, '\\')) return false;
    if (!has_next) return true;
    return put(word, s.in[s.pos++]);
}

// A quote: everything up to the same quote is taken unchanged. The quote characters stay
// in plain mode, where no information may be lost.
bool take_quoted(splitter_t& s, std::string& word) {
    char q = s.in[s.pos];
    std::size_t close = s.in.find(q, s.pos + 1);
    if (close == std::string::npos) {
        if (s.expand) print(std::string("Unmatched ") + q + ".\n");
        ++s.errors;
        ++s.pos;
        return s.expand || put(word, q);
    }
    if (!s.expand && !put(word, q)) return false;
    for (std::size_t i = s.pos + 1; i < close; ++i)
        if (!put(word, s.in[i])) return false;
    if (!s.expand && !put(word, q)) return false;
    s.pos = close + 1;
    return true;
}

// Builds one word from s.pos; false when it grew too long.
bool read_word(splitter_t& s, std::string& word) {
    const std::string& in = s.in;
    for (;;) {
        if (word.size() >= MAXLINELEN) return false;
        char c = in[s.pos];
        if (is_sep_char(c)) s.sep_seen = s.expand;
        bool ok;
        if (c == '\\')
            ok = take_escape(s, word);
        else if (c == '"' || c == '\'')
            ok = take_quoted(s, word);
        else
            ok = put(word, in[s.pos++]);
        if (!ok) return false;
        if (s.pos >= in.size()) return true;
        // Only an escaped backslash can precede an ending character here; it leaves the
        // character inside the word.
        if (ends_word(in[s.pos]) && in[s.pos - 1] != '\\') return true;
    }
}

// Cuts the buffer into at most MAXARGS words. False when a word was too long.
bool split_words(splitter_t& s, word_vec_t& vec) {
    const std::string& in = s.in;
    bool prev_began_semicolon = false;
    while (s.pos < in.size() && static_cast<int>(vec.words.size()) < MAXARGS) {
        while (s.pos < in.size() && is_space(in[s.pos])) ++s.pos;
        if (s.sep_seen && prev_began_semicolon) {
            // The commands after a ";" are expanded only when their turn comes.
            if (s.pos < in.size()) {
                vec.words.push_back(in.substr(s.pos));
                vec.is_sep.push_back(false);
            }
            return true;
        }
        if (s.pos >= in.size()) return true;
        s.sep_seen = false;
        std::string word;
        if (!read_word(s, word)) return false;
        // The character that ended the word is consumed with it.
        if (s.pos < in.size()) ++s.pos;
        prev_began_semicolon = !word.empty() && word[0] == ';';
        if (word.empty()) continue;
        bool sep = s.expand && s.sep_seen && (word == ";" || word == "|");
        vec.words.push_back(std::move(word));
        vec.is_sep.push_back(sep);
    }
    return true;
}

}  // namespace

std::string join_words(std::span<const std::string> words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

std::optional<word_vec_t> mk_argv(const std::string& line, bool expand) {
    if (core_state.debug > 3) print("Working on: " + line + "\n");
    std::optional<std::string> expanded;
    if (expand) {
        expanded = command_seam.expand_line(line);
        if (!expanded) return std::nullopt;
    }
    splitter_t s{expand ? *expanded : line, expand};
    word_vec_t vec;
    if (!split_words(s, vec)) {
        print("argument list too long.\n");
        return std::nullopt;
    }
    if (vec.words.empty()) return std::nullopt;
    vec.argc = static_cast<int>(vec.words.size());
    if (s.errors > 0)
        vec.argc = -1;
    else if (core_state.debug > 3)
        print("Made argv: " + join_words(vec.words) + "\n");
    return vec;
}

}  // namespace pelm
