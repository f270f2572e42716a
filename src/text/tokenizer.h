// The tokenizer: a command line cut into words, with or without expansion and quote
// removal. The expanding mode asks the command language to expand the line first
// (command_seam.expand_line); the plain mode reads nothing but the line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/base.h"

namespace pelm {

// The result of mk_argv: the words, and for each whether it is an unquoted separator
// (";" or "|" made by the tokenizer). argc is the word count, or -1 after an unmatched quote.
struct word_vec_t {
    argv_t words;
    std::vector<bool> is_sep;  // same length as words
    int argc = 0;
};

// Splits a line into words. With expansion: "~" words and "$" references expanded, quotes
// removed, separators marked, and the text after the first ";" kept as one unexpanded word.
// Without: words keep every character. None for no words, a failed expansion or a word
// over 511 characters ("argument list too long.\n").
std::optional<word_vec_t> mk_argv(const std::string& line, bool expand);

// The words joined with single blanks (traces, listings, a list's words as one line).
std::string join_words(std::span<const std::string> words);

}  // namespace pelm
