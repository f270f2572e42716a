// Signals: what the handler records and drops, the poll hook, sleeping as a poll point.
#include "platform/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>

#include <sys/wait.h>
#include <unistd.h>

namespace pelm::platform {
namespace {

// The mask given to signals_install. A SIGINT is dropped while this bit is set in word_.
constexpr std::uint32_t IGNORE_BIT = 0x40;

struct hook_calls_t {
    int calls = 0;
};
// Global because the hook is a plain function without arguments.
hook_calls_t hook_calls;

void count_call() { ++hook_calls.calls; }

struct interrupted_t {};

void throw_on_signal() {
    // take_signal clears the record before the throw, so the same signal does not throw again at
    // the next poll.
    if (take_signal() != 0) throw interrupted_t{};
}

class signals_test : public ::testing::Test {
protected:
    void SetUp() override {
        signals_install(&word_, IGNORE_BIT);
        // Empties the record, which is shared by the whole process, so that no signal from an
        // earlier test counts in this one.
        take_signal();
        set_poll_hook(nullptr);
        hook_calls = {};
    }
    void TearDown() override {
        take_signal();
        set_poll_hook(nullptr);
    }
    // Volatile because signal handling looks at it outside the normal flow of the test.
    volatile std::uint32_t word_ = 0;
};

TEST_F(signals_test, records_interrupt_and_termination) {
    EXPECT_EQ(take_signal(), 0);
    EXPECT_FALSE(signal_pending());
    raise(SIGINT);
    EXPECT_TRUE(signal_pending());
    EXPECT_EQ(take_signal(), SIG_INTERRUPT);
    EXPECT_EQ(take_signal(), 0);
    raise(SIGTERM);
    EXPECT_EQ(take_signal(), SIG_TERMINATE);
    raise(SIGHUP);
    EXPECT_EQ(take_signal(), SIG_TERMINATE);
    raise(SIGQUIT);
    EXPECT_EQ(take_signal(), SIG_TERMINATE);
}

TEST_F(signals_test, termination_outlasts_a_later_interrupt) {
    raise(SIGTERM);
    raise(SIGINT);
    // Removes a recorded interrupt only; the termination must survive it.
    drop_interrupt();
    EXPECT_EQ(take_signal(), SIG_TERMINATE);
    raise(SIGINT);
    raise(SIGTERM);
    EXPECT_EQ(take_signal(), SIG_TERMINATE);
}

TEST_F(signals_test, an_interrupt_while_the_bit_is_set_is_dropped) {
    word_ = IGNORE_BIT;
    raise(SIGINT);
    EXPECT_FALSE(signal_pending());
    raise(SIGTERM);
    EXPECT_EQ(take_signal(), SIG_TERMINATE);
    word_ = 0;
    raise(SIGINT);
    drop_interrupt();
    EXPECT_FALSE(signal_pending());
}

TEST_F(signals_test, poll_calls_the_hook_only_when_something_is_recorded) {
    set_poll_hook(count_call);
    poll();
    EXPECT_EQ(hook_calls.calls, 0);
    raise(SIGINT);
    poll();
    // count_call does not take the signal, so the record is still there until TearDown.
    EXPECT_EQ(hook_calls.calls, 1);
}

TEST_F(signals_test, sleep_is_a_poll_point) {
    set_poll_hook(throw_on_signal);
    pid_t parent = getpid();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The delay gives the parent time to enter its sleep. The signal then has to end the 30
        // seconds early, through the hook's exception.
        usleep(100 * 1000);
        kill(parent, SIGINT);
        _exit(0);
    }
    EXPECT_THROW(sleep_seconds(30), interrupted_t);
    int status;
    waitpid(pid, &status, 0);
}

TEST_F(signals_test, pipe_and_file_size_signals_are_ignored) {
    struct sigaction sa {};
    sigaction(SIGPIPE, nullptr, &sa);
    EXPECT_EQ(sa.sa_handler, SIG_IGN);
    sigaction(SIGXFSZ, nullptr, &sa);
    EXPECT_EQ(sa.sa_handler, SIG_IGN);
    sigaction(SIGINT, nullptr, &sa);
    // With SA_RESTART the kernel would resume some interrupted calls, and a blocked program would
    // not get to its next poll.
    EXPECT_EQ(sa.sa_flags & SA_RESTART, 0);
}

}  // namespace
}  // namespace pelm::platform
