// Locks: whole-file locks on open streams and the NAME.lock dot-lock.
#include "platform/locks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "scratch_dir.h"

namespace pelm::platform {
namespace {

// Each open_stream is its own open file description, so the locks of two streams of one
// process conflict as those of two programs do.
TEST(lock_stream_test, exclusive_and_shared_conflict_between_opens) {
    scratch_dir_t dir;
    std::string box = dir / "box";
    { file_t f = open_stream(box, "w"); ASSERT_TRUE(f); ASSERT_EQ(f.close(), 0); }
    file_t a = open_stream(box, "r+");
    // Read streams are enough for shared locks. The exclusive lock is tried on a, which is open
    // for writing too.
    file_t b = open_stream(box, "r");
    file_t c = open_stream(box, "r");
    ASSERT_TRUE(a && b && c);

    // The second argument asks for an exclusive lock when true and a shared one when false.
    EXPECT_EQ(try_lock_stream(b.get(), false), lock_result_t::ok);
    EXPECT_EQ(try_lock_stream(c.get(), false), lock_result_t::ok);
    // One shared lock would be enough to refuse this, so both b and c must unlock before a can
    // succeed.
    EXPECT_EQ(try_lock_stream(a.get(), true), lock_result_t::would_block);
    unlock_stream(b.get());
    unlock_stream(c.get());
    EXPECT_EQ(try_lock_stream(a.get(), true), lock_result_t::ok);
    EXPECT_EQ(try_lock_stream(b.get(), false), lock_result_t::would_block);

    // Closing another descriptor of the same file keeps the lock.
    { file_t other = open_stream(box, "r"); ASSERT_TRUE(other); ASSERT_EQ(other.close(), 0); }
    // Classic POSIX record locks are dropped when the process closes any descriptor of the file.
    // This check fails if the locks ever become of that kind.
    EXPECT_EQ(try_lock_stream(b.get(), false), lock_result_t::would_block);
    // Closing the locked stream releases it.
    ASSERT_EQ(a.close(), 0);
    EXPECT_EQ(try_lock_stream(b.get(), false), lock_result_t::ok);
}

TEST(lock_stream_test, an_exclusive_lock_on_a_read_stream_is_an_error) {
    scratch_dir_t dir;
    { file_t f = open_stream(dir / "box", "w"); ASSERT_TRUE(f); ASSERT_EQ(f.close(), 0); }
    file_t r = open_stream(dir / "box", "r");
    // Nobody else holds a lock here, so waiting would never help. The result must be error, not
    // would_block, or a caller that retries would go on for nothing.
    EXPECT_EQ(try_lock_stream(r.get(), true), lock_result_t::error);
}

bool exists(const std::string& host) { return access(host.c_str(), F_OK) == 0; }

TEST(dot_lock_test, taken_once_then_busy_until_removed) {
    scratch_dir_t dir;
    std::string box = dir / "user";
    // Tells whether a lock file was made. The result alone cannot say so, since ok also comes back
    // where no file could be created.
    bool taken = false;
    EXPECT_EQ(try_dot_lock(box, &taken), lock_result_t::ok);
    EXPECT_TRUE(taken);
    EXPECT_TRUE(exists(box + ".lock"));
    // The existing file is the lock, whoever made it, so a second try by the same process is busy
    // too.
    EXPECT_EQ(try_dot_lock(box, &taken), lock_result_t::would_block);
    EXPECT_FALSE(taken);
    remove_dot_lock(box);
    EXPECT_FALSE(exists(box + ".lock"));
    EXPECT_EQ(try_dot_lock(box, &taken), lock_result_t::ok);
    EXPECT_TRUE(taken);
}

TEST(dot_lock_test, a_stale_lock_is_removed) {
    scratch_dir_t dir;
    std::string box = dir / "user";
    bool taken = false;
    ASSERT_EQ(try_dot_lock(box, &taken), lock_result_t::ok);
    std::time_t t = now();
    // The ages 290 and 310 seconds enclose the limit: the first is still respected, the second is
    // stale. The gap of 10 seconds on each side leaves room for a slow run.
    ASSERT_EQ(set_file_times(box + ".lock", t - 290, t - 290), 0);
    EXPECT_EQ(try_dot_lock(box, &taken), lock_result_t::would_block);
    ASSERT_EQ(set_file_times(box + ".lock", t - 310, t - 310), 0);
    EXPECT_EQ(try_dot_lock(box, &taken), lock_result_t::ok);
    EXPECT_TRUE(taken);
    auto st = file_status(box + ".lock");
    ASSERT_TRUE(st);
    // A fresh time shows that the old file was replaced by a new one, not just accepted as it was.
    EXPECT_GE(st->mtime, t);
}

TEST(dot_lock_test, errors) {
    scratch_dir_t dir;
    // Starts as true to show that the call clears it on an error as well.
    bool taken = true;
    EXPECT_EQ(try_dot_lock(dir / "no-such-dir/user", &taken), lock_result_t::error);
    EXPECT_FALSE(taken);
}

// 0: ok and no dot-lock taken; 1 otherwise.
int try_in_unwritable(const std::string& spool) {
    bool taken = true;
    // The conditional applies to the whole && expression, so 0 needs both the ok result and no
    // lock taken. The value also serves as an exit status.
    return try_dot_lock(spool + "/user", &taken) == lock_result_t::ok && !taken ? 0 : 1;
}

TEST(dot_lock_test, an_unwritable_directory_takes_none) {
    scratch_dir_t dir;
    std::string spool = dir / "spool";
    ASSERT_EQ(mkdir(spool.c_str(), 0555), 0);
    // mkdtemp creates the directory with 0700. Without this the other user could not even reach
    // spool, and the test would meet a different failure.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(try_in_unwritable(spool), 0);
        return;
    }
    // Root writes into any directory: try as nobody.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // A child does this because root cannot return after setuid. _exit skips the destructors, so
    // the child's copy of dir does not delete the directory under the parent. Status 2 means that
    // the user change failed.
    if (pid == 0) _exit(setuid(65534) == 0 ? try_in_unwritable(spool) : 2);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace pelm::platform
