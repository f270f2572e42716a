#include "core/options.h"

#include <cstdlib>

#include "cmd/cmd.h"
#include "core/core.h"

namespace pelm {
namespace {

// long_name is matched as a prefix, so a name that begins with another one must stand before it:
// with -blind first, -blindcarbon would become -bcarbon.
struct long_option_t {
    const char* long_name;
    const char* letter;
};

// Order matters: a rewritten word is compared again with the rest of the table.
const long_option_t long_options[] = {
    {"-bcc", "-b"},        {"-blindcarbon", "-b"}, {"-blind", "-b"},      {"-carbon", "-c"},
    {"-cc", "-c"},         {"-copy", "-c"},        {"-curses", "-C"},     {"-debug", "-d"},
    {"-draft", "-h"},      {"-echo", "-e"},        {"-folder", "-f"},     {"-file", "-F"},
    {"-headerfile", "-h"}, {"-headers", "-H"},     {"-initialize", "-I"}, {"-init", "-I"},
    {"-interactive", "-i"}, {"-interact", "-i"},   {"-mailbox", "-m"},    {"-message", "-h"},
    {"-noheaders", "-N"},  {"-noinit", "-n"},      {"-readonly", "-r"},   {"-send", "-U"},
    {"-shell", "-S"},      {"-source", "-F"},      {"-subject", "-s"},    {"-timeout", "-T"},
    {"-toolhelp", "-2"},   {"-tool", "-t"},        {"-user", "-u"},       {"-verbose", "-v"},
};

// Callers rely on this not returning: the code after a failed take_argument runs as if the
// argument had been taken.
[[noreturn]] void option_error(const std::string& text) {
    print(text);
    flush_output();
    std::exit(1);
}

std::string usage_line() {
    return "usage: " + core_state.prog_name +
           " [-i] [-f [folder] ] [-v] [-S] [-s subject] [user list]\n";
}

void usage_error(char letter) {
    std::string text = core_state.prog_name + ": unknown option: `";
    text += letter ? letter : '-';
    text += "'\n";
    print(text + usage_line());
}

const char* const OPTIONS_TEXT =
    "Without arguments, reads your system mailbox; addresses after the options send one\n"
    "letter (its text from standard input when that is not a terminal) and leave.\n"
    "  -b list      Bcc: recipients of the letter\n"
    "  -c list      Cc: recipients of the letter\n"
    "  -d[n]        debug level n (1 without a digit)\n"
    "  -e           echo typed lines (for terminals that do not)\n"
    "  -f [folder]  read a folder instead of the system mailbox (& alone: your mbox)\n"
    "  -F[!] file   run the commands of file after start-up (!: then leave)\n"
    "  -h file      send a prepared letter, headers included\n"
    "  -H[:c]       print the header summaries (of :n new, :u unread, ...) and leave\n"
    "  -i           interactive even when standard input is not a terminal\n"
    "  -I[!] file   read this init file first (!: and not the library's pelm.rc)\n"
    "  -m file      use file as the system mailbox\n"
    "  -n[!]        do not read the library's pelm.rc (!: no init file at all)\n"
    "  -N           no header summaries at start-up\n"
    "  -r           read the folder read-only\n"
    "  -s subject   subject of the letter\n"
    "  -S           start the command shell even when there is no mail\n"
    "  -u [user]    read user's mailbox in the spool directory (root without a name)\n"
    "  -U[!]        with -h: send the prepared letter at once\n"
    "  -v           verbose: show the transport's work while sending\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n"
    "Long forms such as -folder, -readonly and -noinit stand for their letters.\n"
    "Type \"help\" inside pelm, or see pelm(1), for the commands.\n";

// Whether an option word's letters end with one that takes the next word as its argument
// (as preparse_options reads them; "-H:..." keeps the rest of its word to itself).
bool takes_next_word(std::string word) {
    expand_long_option(word);
    for (std::size_t k = 1; k < word.size(); ++k) {
        if (word[k] == 'H' && k + 1 < word.size() && word[k + 1] == ':') return false;
        if (std::string_view("FfhmuIbcs").find(word[k]) != std::string_view::npos) return true;
    }
    return false;
}

// Takes the word after the current one as an option's argument; false when none is left.
bool take_argument(std::vector<std::string>& words, std::size_t& i, std::string* out) {
    // With no word left, i and out stay as they were, which lets -f and -u supply a default.
    if (i + 1 >= words.size()) return false;
    *out = words[++i];
    return true;
}

}  // namespace

void answer_help_or_version(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size() && !words[i].empty() && words[i][0] == '-'; ++i) {
        const std::string& w = words[i];
        if (w == "--help" || w == "--version") {
            print(w == "--help" ? usage_line() + OPTIONS_TEXT : version_text() + "\n");
            flush_output();
            std::exit(0);
        }
        // In "-s --help" the word is a subject, not an option.
        if (takes_next_word(w)) ++i;
    }
}

// There is no stop at the first match. -carboncopy becomes -ccopy, the next entry makes that
// -copy, and the one after it leaves -c.
void expand_long_option(std::string& word) {
    for (const auto& opt : long_options) {
        std::string_view name = opt.long_name;
        if (word.compare(0, name.size(), name) == 0)
            word = std::string(opt.letter) + word.substr(name.size());
    }
}

// The letters that skip a word here must be the ones that take an argument in parse_options, or an
// argument would count as an address. In "-f box" i ends at 2 of 2 words and nothing is sent; in
// "-f box bob" it stops at bob, which sets IS_SENDING.
int preparse_options(std::vector<std::string> words) {
    if (words.empty()) return 0;
    bool folder_named = false;
    std::size_t i = 0;
    for (; i < words.size() && !words[i].empty() && words[i][0] == '-'; ++i) {
        expand_long_option(words[i]);
        const std::string& w = words[i];
        bool word_done = false;
        for (std::size_t k = 1; k < w.size() && !word_done; ++k) {
            switch (w[k]) {
            case 'F': case 'f': case 'h': case 'm': case 'u':
                folder_named = true;
                [[fallthrough]];
            case 'I': case 'b': case 'c': case 's':
                // A missing argument is passed over here; parse_options reports it or fills in a
                // default.
                if (i + 1 < words.size()) ++i;
                word_done = true;
                break;
            case 'H':
                // What follows the colon is a selection, not letters: in -H:s the s must not
                // swallow the next word.
                if (k + 1 < w.size() && w[k + 1] == ':') word_done = true;
                break;
            case 'S':
                core_state.glob_flags |= DO_SHELL;
                folder_named = true;
                break;
            default:
                break;
            }
        }
    }
    if (i < words.size()) {
        core_state.glob_flags |= IS_SENDING;
        return 1;
    }
    return folder_named ? 1 : 0;
}

std::size_t parse_options(std::vector<std::string>& words) {
    option_record_t& opt = core_state.option_record;
    opt = {};
    // Level 1 reads pelm.rc in lib_dir and the user's own init file, 0 only the user's own, and -1
    // neither.
    opt.init_level = 1;
    std::size_t i = 0;
    for (; i < words.size() && !words[i].empty() && words[i][0] == '-'; ++i) {
        expand_long_option(words[i]);
        const std::string w = words[i];
        // A letter that takes an argument ends the word: the rest of it is not read.
        bool word_done = false;
        for (std::size_t k = 1; k < w.size() && !word_done; ++k) {
            // The character after the letter can modify it: a digit for d, ':' for H, '!' for F,
            // I, n and U.
            char next = k + 1 < w.size() ? w[k + 1] : '\0';
            switch (w[k]) {
            case 'b':
                if (!take_argument(words, i, &opt.bcc)) option_error("-b \"bcc list\"\n");
                word_done = true;
                break;
            case 'c':
                if (!take_argument(words, i, &opt.cc)) option_error("-c \"cc list\"\n");
                word_done = true;
                break;
            case 'd':
                // One digit at most belongs to d: -d3v sets level 3 and then reads v.
                if (next >= '0' && next <= '9') {
                    core_state.debug = next - '0';
                    ++k;
                } else {
                    core_state.debug = 1;
                }
                break;
            case 'e':
                core_state.glob_flags |= ECHO_FLAG;
                break;
            case 'f': {
                // -f and -u both fill opt.folder, so either one after the other is refused too.
                if (!opt.folder.empty())
                    option_error("You can't specify more than one mailbox\n");
                if (!take_argument(words, i, &opt.folder)) opt.folder = "&";
                word_done = true;
                break;
            }
            case 'F':
                if (!take_argument(words, i, &opt.source_file))
                    option_error("specify filename to source\n");
                opt.exit_after_source = next == '!';
                // Each flag ends in a blank because start-up splits folder_flags at blanks into
                // words for the folder command.
                opt.folder_flags += "-N ";
                word_done = true;
                break;
            case 'h':
                if (!take_argument(words, i, &opt.draft))
                    option_error("-h: missing file name.\n");
                // preparse_options sets this bit only for addresses, so a draft given without any
                // needs it set here.
                core_state.glob_flags |= IS_SENDING;
                word_done = true;
                break;
            case 'H':
                core_state.glob_flags &= ~PRE_CURSES;
                opt.hdrs_only_given = true;
                if (next == ':') {
                    // The colon stays in the selection: -H:n gives ":n", which start-up puts after
                    // "headers ".
                    opt.hdrs_only = w.substr(k + 1);
                    word_done = true;
                } else {
                    opt.hdrs_only = ":a";
                }
                opt.folder_flags += "-N -r ";
                break;
            case 'i':
                // pelm_main has set REDIRECT before this when stdin is no terminal; clearing it
                // lets the shell run on redirected input.
                core_state.glob_flags &= ~REDIRECT;
                break;
            case 'I': {
                bool bang = next == '!';
                if (!take_argument(words, i, &opt.init_file))
                    option_error("specify filename for init\n");
                // Only lowers the level, so -1 from an earlier -n! is kept.
                if (bang && opt.init_level > 0) opt.init_level = 0;
                word_done = true;
                break;
            }
            case 'm':
                // Replaces the default mailbox that pelm_main stored before parsing.
                if (!take_argument(words, i, &core_state.spool_mailbox))
                    option_error("-m: missing mailbox name.\n");
                word_done = true;
                break;
            case 'n':
                opt.init_level = 0;
                if (next == '!') {
                    opt.init_level = -1;
                    ++k;
                }
                break;
            case 'N':
                opt.folder_flags += "-N ";
                break;
            case 'r':
                opt.folder_flags += "-r ";
                break;
            case 's':
                if (!take_argument(words, i, &opt.subject)) option_error("-s \"subject\"\n");
                word_done = true;
                break;
            case 'S':
                core_state.glob_flags |= DO_SHELL;
                break;
            case 'u': {
                if (!opt.folder.empty())
                    option_error("You can't specify more than one mailbox\n");
                std::string user;
                if (!take_argument(words, i, &user)) user = "root";
                opt.folder = core_state.spool_dir + "/" + user;
                word_done = true;
                break;
            }
            case 'U':
                opt.flags |= OPT_AUTOSEND;
                if (next == '!') {
                    opt.flags |= OPT_AUTOSEND_UNEDITED;
                    ++k;
                }
                break;
            case 'v':
                opt.flags |= OPT_VERBOSE;
                break;
            default:
                usage_error(w[k]);
                break;
            }
        }
        // The letter loop starts at 1 and never runs for a lone '-', so it is reported here.
        if (w.size() == 1) usage_error('\0');
    }
    // Checked after the loop because -h may come later on the line than -U.
    if ((opt.flags & OPT_AUTOSEND) && opt.draft.empty())
        option_error("You must specify a draft file to autosend\n");
    return i;
}

}  // namespace pelm
