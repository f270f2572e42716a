#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cmd/alias.h"
#include "cmd/cmd.h"

namespace pelm {
namespace {

// Expands lines against a fixed set of aliases, as the prompt would after the history
// pass: the line is split without expansion and rebuilt.
class AliasExpand : public testing::Test {
protected:
    std::map<std::string, std::string> aliases_;

    struct outcome_t {
        int result;
        std::string line;
        std::string printed;
    };

    outcome_t expand(const std::string& line, bool warning = false) {
        alias_env_t env;
        env.lookup = [this](const std::string& name) -> std::optional<std::string> {
            auto it = aliases_.find(name);
            if (it == aliases_.end()) return std::nullopt;
            return it->second;
        };
        env.kind = [](const std::string& name) {
            if (name == "delete") return command_kind_t::real;
            if (name == "d") return command_kind_t::ucb;
            return command_kind_t::none;
        };
        env.warning = warning;
        outcome_t out{0, line, {}};
        std::optional<word_vec_t> words = mk_argv(line, false);
        testing::internal::CaptureStdout();
        out.result = alias_expand(&out.line, words ? words->words : argv_t{}, env);
        out.printed = testing::internal::GetCapturedStdout();
        // The state of one expansion never outlives it.
        EXPECT_EQ(env.nesting, 0) << line;
        return out;
    }
};

TEST_F(AliasExpand, ReplacesCommandsAndPlacesArguments) {
    aliases_ = {
        {"ll", "dir -l"},
        {"last", "echo !$"},
        {"swap", "echo !:2 !:1"},
        {"all", "echo [!*]"},
        {"whole", "echo !!"},
        {"two", "echo one; echo two"},
        {"ls", "ls -F"},   // names the real command it calls
        {"l", "ls"},       // reaches ls through another alias
        {"empty", ""},
        {"quoted", "echo 'a  b' \"c;d\""},
    };
    struct row_t {
        const char* line;
        const char* out;
    };
    const std::vector<row_t> rows = {
        // without references the arguments follow the text
        {"ll", "dir -l"},
        {"ll /dos", "dir -l /dos"},
        // references take the invoking command's words and stop the appending
        {"last a b c", "echo c"},
        {"swap x y z", "echo y x"},
        {"all", "echo []"},
        {"all p q", "echo [p q]"},
        {"whole p q", "echo whole p q"},
        // the alias's own name inside its text is the real command; nesting works
        {"ls x", "ls -F x"},
        {"l x", "ls -F x"},
        // every command of the line is looked at; separators stay words of their own
        {"echo a ; ll b | ll c", "echo a ; dir -l b | dir -l c"},
        {"two three", "echo one ; echo two three"},
        {"ll ; ; ll", "dir -l ; dir -l"},
        // only the first word of a command is a name; a backslash or quotes hide it
        {"echo ll", "echo ll"},
        {"\\ll x", "\\ll x"},
        {"'ll' x", "'ll' x"},
        // an empty text leaves only the arguments
        {"empty echo hi", "echo hi"},
        {"quoted", "echo 'a  b' \"c;d\""},
        // a line without aliases is left exactly as it came
        {"echo  'x' ;; y", "echo  'x' ;; y"},
    };
    for (const row_t& row : rows) {
        outcome_t out = expand(row.line);
        EXPECT_EQ(out.result, 0) << row.line;
        EXPECT_EQ(out.line, row.out) << row.line;
        EXPECT_EQ(out.printed, "") << row.line;
    }
}

TEST_F(AliasExpand, LoopsAndFailures) {
    aliases_ = {
        {"a", "b"},
        {"b", "a"},
        {"me", "echo x; me"},
        {"sel", "echo !:3"},
        {"ok", "echo fine"},
    };
    struct row_t {
        const char* line;
        const char* printed;
    };
    const std::vector<row_t> rows = {
        {"a", "Alias loop.\n"},
        {"echo first ; b", "Alias loop.\n"},
        // the name is protected only in the first command of its own text
        {"me", "Alias loop.\n"},
        // a failed reference fails the line with the history message
        {"sel x", "Bad argument selector.\n"},
    };
    for (const row_t& row : rows) {
        outcome_t out = expand(row.line);
        EXPECT_EQ(out.result, -1) << row.line;
        EXPECT_EQ(out.printed, row.printed) << row.line;
    }
    // A loop leaves nothing behind: the next line expands normally.
    outcome_t after = expand("ok now");
    EXPECT_EQ(after.result, 0);
    EXPECT_EQ(after.line, "echo fine now");
}

TEST_F(AliasExpand, TheRebuiltLineFitsTheBuffer) {
    // 253 characters per "big" and 3 for the " ; " between two: 509 of 511.
    aliases_ = {{"big", "echo " + std::string(248, 'a')}, {"twice", "big ; big"}};
    outcome_t fits = expand("twice");
    EXPECT_EQ(fits.result, 0);
    EXPECT_EQ(fits.line.size(), 509u);
    outcome_t over = expand("twice ; big");
    EXPECT_EQ(over.result, -1);
    EXPECT_EQ(over.printed, "Not enough buffer space.\n");
}

TEST_F(AliasExpand, WarningNotesAliasesNamedLikeCommands) {
    aliases_ = {{"delete", "echo no"}, {"d", "echo no"}, {"x", "echo no"}};
    EXPECT_EQ(expand("delete 3", true).printed,
              "(real command: \"delete\" aliased to \"echo no\")\n");
    EXPECT_EQ(expand("d", true).printed, "(ucb-command: \"d\" aliased to \"echo no\")\n");
    EXPECT_EQ(expand("x", true).printed, "");
    EXPECT_EQ(expand("delete 3", false).printed, "");
}

}  // namespace
}  // namespace pelm
