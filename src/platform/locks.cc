/*
 * Takes two independent kinds of lock, neither of which waits: a record lock on an open stream and
 * a lock file beside the path. set_lock serves both locking and unlocking of streams. try_dot_lock
 * creates the lock file, clearing a stale one at most once, and reports through *taken whether
 * there is a file for remove_dot_lock to delete.
 */
#include "platform/locks.h"

#include <cerrno>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace pelm::platform {
namespace {

constexpr std::time_t STALE_SECONDS = 5 * 60;

int set_lock(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // to the end of the file, however it grows
    fl.l_pid = 0;  // required for OFD locks
    int r;
    do {
        r = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (r != 0 && errno == EINTR);
    // A classic lock belongs to the whole process, so on this path closing any descriptor of the
    // file drops it.
    if (r != 0 && errno == EINVAL) r = ::fcntl(fd, F_SETLK, &fl);
    return r;
}

bool busy(int err) { return err == EAGAIN || err == EACCES || err == EWOULDBLOCK; }

bool directory_refuses(int err) { return err == EACCES || err == EPERM || err == EROFS; }

std::string dot_lock_name(std::string_view path) { return host_path(path) + ".lock"; }

int create_dot_lock(const std::string& name) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    return fd >= 0 ? 0 : -1;
}

bool stale(const std::string& name) {
    struct stat st;
    // The age must exceed 300 seconds: at 300 the lock still holds, at 301 it is stale. If stat
    // fails the lock counts as not stale.
    return ::stat(name.c_str(), &st) == 0 && std::time(nullptr) - st.st_mtime > STALE_SECONDS;
}

}  // namespace

lock_result_t try_lock_stream(std::FILE* f, bool exclusive) {
    if (set_lock(fileno(f), exclusive ? F_WRLCK : F_RDLCK) == 0) return lock_result_t::ok;
    return busy(errno) ? lock_result_t::would_block : lock_result_t::error;
}

void unlock_stream(std::FILE* f) {
    // What was written must be in the file before another program may lock it.
    std::fflush(f);
    // Keeps the errno of the flush, so that releasing the lock cannot hide it.
    int keep_errno = errno;
    set_lock(fileno(f), F_UNLCK);
    errno = keep_errno;
}

lock_result_t try_dot_lock(std::string_view path, bool* taken) {
    *taken = false;
    std::string name = dot_lock_name(path);
    // The second round runs only after a stale lock was cleared; if the name exists again by then,
    // another program has taken it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (create_dot_lock(name) == 0) {
            *taken = true;
            return lock_result_t::ok;
        }
        int err = errno;
        if (directory_refuses(err)) return lock_result_t::ok;
        if (err != EEXIST) return lock_result_t::error;
        if (attempt > 0 || !stale(name)) return lock_result_t::would_block;
        if (::unlink(name.c_str()) != 0) {
            err = errno;
            if (directory_refuses(err)) return lock_result_t::ok;
            // ENOENT means the stale file is already gone, so the creation is still worth another
            // try.
            if (err != ENOENT) return lock_result_t::error;
        }
    }
    return lock_result_t::would_block;
}

void remove_dot_lock(std::string_view path) {
    int keep_errno = errno;
    ::unlink(dot_lock_name(path).c_str());
    errno = keep_errno;
}

}  // namespace pelm::platform
