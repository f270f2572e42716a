#include "platform/file_copy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/paths.h"

namespace pelm::platform {
namespace {

// Small enough that a stop request is heard soon, large enough to cost few calls.
constexpr std::int64_t CHUNK = 8 << 20;
constexpr std::size_t FALLBACK_BUFFER = 1 << 20;

}  // namespace

background_copy_t::~background_copy_t() {
    if (running() || out_fd_ >= 0) (void)finish(copied());
}

int background_copy_t::start(std::FILE* in, std::int64_t in_off, std::string_view out_path,
                             std::int64_t out_off) {
    if (running() || out_fd_ >= 0) {
        errno = EBUSY;
        return -1;
    }
    std::string host = host_path(out_path);
    int fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    in_fd_ = ::fileno(in);
    out_fd_ = fd;
    in_off_ = in_off;
    out_off_ = out_off;
    limit_.store(INT64_MAX);
    copied_.store(0);
    err_ = 0;
    kernel_ = true;
    // The thread takes no signal: they stay the reading thread's to record.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        ::close(out_fd_);
        out_fd_ = -1;
        errno = EAGAIN;
        return -1;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return 0;
}

void background_copy_t::run() { copy_until(INT64_MAX); }

void background_copy_t::copy_until(std::int64_t limit) {
    std::vector<char> buf;
    while (err_ == 0) {
        const std::int64_t done = copied_.load();
        const std::int64_t want = std::min({CHUNK, limit - done, limit_.load() - done});
        if (want <= 0) return;
        ssize_t got = -1;
        if (kernel_) {
            loff_t from = in_off_ + done, to = out_off_ + done;
            got = ::copy_file_range(in_fd_, &from, out_fd_, &to, static_cast<std::size_t>(want),
                                    0);
            // Refused for these files (another file system, an old kernel): the plain way.
            if (got < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                            errno == EOPNOTSUPP || errno == EBADF || errno == EPERM)) {
                kernel_ = false;
                continue;
            }
        } else {
            buf.resize(FALLBACK_BUFFER);
            got = ::pread(in_fd_, buf.data(),
                          std::min<std::size_t>(buf.size(), static_cast<std::size_t>(want)),
                          in_off_ + done);
            for (ssize_t put = 0; got > 0 && put < got;) {
                ssize_t n = ::pwrite(out_fd_, buf.data() + put, static_cast<std::size_t>(got - put),
                                     out_off_ + done + put);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    // What went out before the failure counts as copied.
                    copied_.store(done + put);
                    err_ = n < 0 ? errno : EIO;
                    return;
                }
                put += n;
            }
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            err_ = errno;
            return;
        }
        if (got == 0) return;  // the end of in
        copied_.store(done + got);
    }
}

int background_copy_t::finish(std::int64_t len) {
    limit_.store(len);
    if (thread_.joinable()) thread_.join();
    if (out_fd_ < 0) return EBADF;
    if (err_ == 0 && copied_.load() < len) {
        copy_until(len);
        if (err_ == 0 && copied_.load() < len) err_ = EIO;
    }
    if (copied_.load() > len) {
        if (::ftruncate(out_fd_, out_off_ + len) != 0 && err_ == 0)
            err_ = errno;
        else
            copied_.store(len);
    }
    if (::close(out_fd_) != 0 && err_ == 0) err_ = errno;
    out_fd_ = -1;
    return err_;
}

}  // namespace pelm::platform
