// The command line: long options rewritten to letters, the early look for a folder or
// addresses, and the full reading into the option record.
#pragma once

#include <string>
#include <vector>

namespace pelm {

// --help (the usage line and the options) or --version (the special variable version)
// among the leading option words: prints it on standard output and ends the program
// with status 0, before the environment or any file is read. Otherwise does nothing.
void answer_help_or_version(const std::vector<std::string>& words);
// Rewrites one option word in place: a long name that is a prefix of the word becomes
// its letter followed by the rest of the word.
void expand_long_option(std::string& word);
// Nonzero when the words (program name excluded) name a folder, a draft or addresses.
// Sets DO_SHELL for S and IS_SENDING when addresses follow the options.
int preparse_options(std::vector<std::string> words);
// Reads the option words of words into core_state.option_record and the global state;
// returns the index of the first word that is not an option. Bad options exit with 1.
std::size_t parse_options(std::vector<std::string>& words);

}  // namespace pelm
