/*
 * Starts other programs and waits for them. Both run_program forms and run_shell end in
 * start_and_wait, which forks, lets exec_child turn the child into the program, reads the exec
 * report from a pipe and then collects the child. Scope guards hold the console mode, the SIGINT
 * action and the child, so a throw from the poll hook undoes them as a plain return does.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/environ.h"
#include "platform/paths.h"
#include "platform/signals.h"

namespace pelm::platform {
namespace {

// The console in cooked mode for the guard's lifetime, raw again after when it was raw.
class cooked_console_t {
public:
    cooked_console_t() : was_raw_(console_is_raw()) {
        if (was_raw_) console_cooked();
    }
    ~cooked_console_t() {
        if (was_raw_) console_raw();
    }
    cooked_console_t(const cooked_console_t&) = delete;
    cooked_console_t& operator=(const cooked_console_t&) = delete;

private:
    bool was_raw_;
};

// SIGINT ignored for the guard's lifetime.
class sigint_ignored_t {
public:
    sigint_ignored_t() {
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        sigaction(SIGINT, &ign, &old_);
    }
    ~sigint_ignored_t() { sigaction(SIGINT, &old_, nullptr); }
    sigint_ignored_t(const sigint_ignored_t&) = delete;
    sigint_ignored_t& operator=(const sigint_ignored_t&) = delete;

private:
    struct sigaction old_ {};
};

// A started child: waited for by wait(), or by the destructor when an exception leaves
// first.
class child_t {
public:
    explicit child_t(pid_t pid) : pid_(pid) {}
    ~child_t() {
        int status;
        // pid_ is still positive here when wait() did not collect the child, for example because
        // the poll hook threw; collecting it now leaves no zombie.
        if (pid_ > 0)
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
    }
    child_t(const child_t&) = delete;
    child_t& operator=(const child_t&) = delete;

    // The wait status, or -1 with errno. A poll point.
    int wait() {
        int status;
        while (::waitpid(pid_, &status, 0) < 0) {
            if (errno != EINTR) return -1;
            platform::poll();
        }
        pid_ = 0;
        return status;
    }

private:
    pid_t pid_;
};

// Pointers into the strings, ended by a null pointer, for exec.
std::vector<char*> pointer_vector(const std::vector<std::string>& words) {
    // The result borrows from words, which must stay alive and unchanged until the exec.
    std::vector<char*> v;
    v.reserve(words.size() + 1);
    for (const std::string& w : words) v.push_back(const_cast<char*>(w.c_str()));
    v.push_back(nullptr);
    return v;
}

// Runs in the child and ends by exec or _exit. _exit skips the exit handlers and the stdio buffers
// copied from the parent.
[[noreturn]] void exec_child(char* const* argv, char* const* envp, int report_fd,
                             int input_fd) {
    if (input_fd >= 0 && ::dup2(input_fd, STDIN_FILENO) < 0) {
        int err = errno;
        ssize_t n = ::write(report_fd, &err, sizeof err);
        (void)n;
        ::_exit(127);
    }
    // An ignored signal stays ignored across exec, and the parent ignores SIGINT at the fork, so
    // the defaults must be set by hand.
    for (int sig : {SIGINT, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execvpe(argv[0], argv, envp);
    int err = errno;
    ssize_t n = ::write(report_fd, &err, sizeof err);
    (void)n;
    ::_exit(127);
}

// The child's errno when its exec failed, else 0 (the pipe closed by the exec).
int exec_error(int report_fd) {
    // read blocks until the child writes or its end closes; the parent must have closed its own
    // write end first, or end of file would not come.
    int err = 0;
    ssize_t n;
    do {
        n = ::read(report_fd, &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

// Exit 3 gives 3; death by SIGTERM (15) gives 128 + 15 = 143.
int exit_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 128;
}

// Starts argv with standard input from input_fd (inherited when negative) and waits.
int start_and_wait(const std::vector<std::string>& argv, int input_fd) {
    if (argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    platform::poll();
    std::vector<char*> args = pointer_vector(argv);
    std::vector<char*> env = pointer_vector(environment());
    std::fflush(stdout);
    std::fflush(stderr);
    // Destruction runs backwards: the child is collected first, then SIGINT gets its old action
    // back, then the console goes raw.
    cooked_console_t cooked;
    sigint_ignored_t no_interrupt;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) exec_child(args.data(), env.data(), report[1], input_fd);
    int fork_errno = errno;
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        errno = fork_errno;
        return -1;
    }
    child_t child(pid);
    int err = exec_error(report[0]);
    ::close(report[0]);
    int status = child.wait();
    // The failed child's own status, 127, is dropped for its errno; a program that itself exits
    // with 127 takes the path below and returns 127.
    if (err != 0) {
        errno = err;
        return -1;
    }
    return status < 0 ? -1 : exit_status(status);
}

}  // namespace

int process_id() { return static_cast<int>(::getpid()); }

int run_program(const std::vector<std::string>& argv) { return start_and_wait(argv, -1); }

int run_program(const std::vector<std::string>& argv, const std::string& input) {
    int fd = ::open(host_path(input).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int status = start_and_wait(argv, fd);
    // close may change errno, which the caller needs when status is -1.
    int err = errno;
    ::close(fd);
    errno = err;
    return status;
}

int run_shell(const std::string& text) { return run_program({"/bin/sh", "-c", text}); }

}  // namespace pelm::platform
