// Starting programs: exit statuses, start failures, the environment table, signals and
// descriptors the child gets, and quoting that /bin/sh reads back unchanged.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/environ.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "scratch_dir.h"

namespace pelm::platform {
namespace {

TEST(run_program_test, exit_status) {
    EXPECT_EQ(run_program({"true"}), 0);
    EXPECT_EQ(run_program({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(run_shell("exit 255"), 255);
    // A death by signal is 128 + the signal.
    EXPECT_EQ(run_shell("kill -TERM $$"), 128 + 15);
}

TEST(run_program_test, start_failures_come_back_with_errno) {
    scratch_dir_t dir;
    errno = 0;
    EXPECT_EQ(run_program({"pelm-no-such-program"}), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(run_program({dir / "missing"}), -1);
    EXPECT_EQ(errno, ENOENT);
    { file_t f = open_stream(dir / "plain", "w"); ASSERT_TRUE(f); ASSERT_EQ(f.close(), 0); }
    errno = 0;
    EXPECT_EQ(run_program({dir / "plain"}), -1);
    EXPECT_EQ(errno, EACCES);
    errno = 0;
    EXPECT_EQ(run_program({}), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST(run_program_test, the_child_gets_the_programs_environment_table) {
    env_set("PELM_TEST_VALUE", "it's here");
    EXPECT_EQ(run_shell("test \"$PELM_TEST_VALUE\" = \"it's here\""), 0);
    EXPECT_EQ(run_program({"sh", "-c", "test \"$PELM_TEST_VALUE\" = \"it's here\""}), 0);
    env_unset("PELM_TEST_VALUE");
    EXPECT_EQ(run_shell("test -z \"${PELM_TEST_VALUE+set}\""), 0);
}

TEST(run_program_test, signals_and_descriptors_of_the_child) {
    std::uint32_t word = 0;
    signals_install(&word, 1);
    // The child gets the default actions back although this process ignores SIGPIPE and
    // ignores SIGINT while it waits.
    EXPECT_EQ(run_shell("kill -PIPE $$; exit 0"), 128 + 13);
    EXPECT_EQ(run_shell("kill -INT $$; exit 0"), 128 + 2);
    // Ctrl-C while waiting reaches the child only.
    EXPECT_EQ(run_shell("kill -INT $PPID; exit 4"), 4);
    EXPECT_FALSE(signal_pending());
    // Streams of the program are not inherited.
    scratch_dir_t dir;
    file_t f = open_stream(dir / "f", "w");
    ASSERT_TRUE(f);
    std::string fd = std::to_string(fileno(f.get()));
    EXPECT_EQ(run_shell("test -e /proc/$$/fd/1 && test ! -e /proc/$$/fd/" + fd), 0);
}

TEST(sh_quote_test, the_shell_reads_the_text_back) {
    scratch_dir_t dir;
    std::string out = dir.path() + "\\it's out";
    for (std::string text : {"", "plain", "a b  c", "it's", "''", "\"", "$HOME", "`id`",
                             "$(id)", "a\\b", "; exit 9", "* ?", "~", "a\nb", "-n"}) {
        ASSERT_EQ(run_shell("printf '%s' " + sh_quote(text) + " > " + sh_host_path(out)), 0)
            << text;
        file_t f = open_stream(out, "r");
        ASSERT_TRUE(f);
        std::string got, line;
        while (read_line(f.get(), line, 100)) got += line;
        EXPECT_EQ(got, text);
    }
}

}  // namespace
}  // namespace pelm::platform
