// The command line: long names rewritten to letters, the early look for a folder or
// addresses, and the words of the mail command that sends from the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"

namespace pelm {
namespace {

TEST(ExpandLongOption, PrefixBecomesTheLetterAndTheRestStays) {
    const struct {
        const char* word;
        const char* expanded;
    } rows[] = {
        // Longer names come first in the table, so they win over their own prefixes.
        {"-blindcarbon", "-b"},
        {"-blind", "-b"},
        {"-initialize", "-I"},
        {"-init", "-I"},
        {"-interactive", "-i"},
        {"-interact", "-i"},
        {"-headerfile", "-h"},
        {"-headers", "-H"},
        {"-toolhelp", "-2"},
        {"-tool", "-t"},
        // The rest of the word follows the letter.
        {"-folderx", "-fx"},
        {"-headers:n", "-H:n"},
        {"-noinit!", "-n!"},
        {"-send!", "-U!"},
        {"-verbose", "-v"},
        {"-readonlyS", "-rS"},
        // Nothing to rewrite: short words, near misses, a second dash.
        {"-f", "-f"},
        {"-fold", "-fold"},
        {"--folder", "--folder"},
        {"-", "-"},
        {"", ""},
    };
    for (const auto& row : rows) {
        std::string word = row.word;
        expand_long_option(word);
        EXPECT_EQ(word, row.expanded) << row.word;
    }
}

TEST(PreparseOptions, NamedFolderOrAddresses) {
    const struct {
        std::vector<std::string> words;
        int named;
        bool sending;
        bool shell;
    } rows[] = {
        {{}, 0, false, false},
        {{"-i", "-N", "-r"}, 0, false, false},
        {{"-f"}, 1, false, false},
        {{"-folder", "box"}, 1, false, false},
        {{"-u", "bob"}, 1, false, false},
        {{"-m", "box"}, 1, false, false},
        {{"-F", "script"}, 1, false, false},
        {{"-h", "draft"}, 1, false, false},
        {{"-S"}, 1, false, true},
        {{"-iS"}, 1, false, true},
        // An option's argument is not an address, whatever it looks like.
        {{"-s", "subject"}, 0, false, false},
        {{"-c", "carl", "-b", "eve"}, 0, false, false},
        {{"-I", "file"}, 0, false, false},
        {{"-fS", "box"}, 1, false, false},  // f takes "box": the S is not read
        {{"-H:Sn"}, 0, false, false},        // the rest of a -H: word is the selection
        {{"-HS"}, 1, false, true},
        // Words after the options are addresses.
        {{"bob"}, 1, true, false},
        {{"-s", "hi", "bob", "ann"}, 1, true, false},
        {{"-v", "-s"}, 0, false, false},
    };
    for (const auto& row : rows) {
        core_state = {};
        std::string shown;
        for (const auto& w : row.words) shown += w + " ";
        EXPECT_EQ(preparse_options(row.words), row.named) << shown;
        EXPECT_EQ((core_state.glob_flags & IS_SENDING) != 0, row.sending) << shown;
        EXPECT_EQ((core_state.glob_flags & DO_SHELL) != 0, row.shell) << shown;
    }
}

TEST(SendingWords, TheMailCommandInItsOrder) {
    option_record_t opt;
    const std::vector<std::string> words{"-s", "x", "bob", "ann"};
    // The addresses become one word, cleaned like a list.
    EXPECT_EQ(sending_words(opt, words, 2), (argv_t{"mail", "bob, ann"}));
    // No addresses: no address word at all.
    EXPECT_EQ(sending_words(opt, words, 4), argv_t{"mail"});

    opt.flags = OPT_VERBOSE | OPT_AUTOSEND | OPT_AUTOSEND_UNEDITED;
    opt.subject = "two words";
    opt.cc = "carl  dora";
    opt.bcc = "eve";
    opt.draft = "draft.txt";
    EXPECT_EQ(sending_words(opt, words, 2),
              (argv_t{"mail", "-v", "-s", "two words", "-c", "carl, dora", "-b", "eve", "-u",
                      "-U", "-h", "draft.txt", "bob, ann"}));
    // A draft that is not sent at once is edited with its headers.
    opt.flags = 0;
    opt.subject.clear();
    opt.cc.clear();
    opt.bcc.clear();
    EXPECT_EQ(sending_words(opt, words, 4), (argv_t{"mail", "-E", "-h", "draft.txt"}));
}

}  // namespace
}  // namespace pelm
