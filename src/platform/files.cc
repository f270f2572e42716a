#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace pelm::platform {
namespace {

constexpr int TEMP_X_COUNT = 6;

// open(2) flags for a stdio mode; -1 with EINVAL for a mode stdio would refuse.
int open_flags(const char* mode) {
    int flags;
    switch (mode[0]) {
    case 'r': flags = O_RDONLY; break;
    case 'w': flags = O_WRONLY; break;
    case 'a': flags = O_WRONLY | O_APPEND; break;
    default: errno = EINVAL; return -1;
    }
    if (std::strchr(mode + 1, '+')) flags = (flags & ~O_ACCMODE) | O_RDWR;
    return flags;
}

// Takes ownership of fd: a stream on it, or none with fd closed and the
// file removed again.
file_t stream_on_new_file(int fd, const std::string& host, const char* mode) {
    std::FILE* f = fdopen(fd, mode);
    if (f) return file_t(f);
    int err = errno;
    ::close(fd);
    ::unlink(host.c_str());
    errno = err;
    return {};
}

// Appends to line what the stream's buffer holds, up to the first newline and at most
// room bytes; false when the buffer is empty.
#if defined(__GLIBC__)
bool take_buffered(std::FILE* f, std::string& line, std::size_t room, bool* ended) {
    char* from = f->_IO_read_ptr;
    char* end = f->_IO_read_end;
    if (from >= end) return false;
    std::size_t n = std::min(static_cast<std::size_t>(end - from), room);
    const void* nl = std::memchr(from, '\n', n);
    if (nl) n = static_cast<std::size_t>(static_cast<const char*>(nl) - from) + 1;
    line.append(from, n);
    f->_IO_read_ptr += n;
    *ended = nl != nullptr;
    return true;
}
#else
bool take_buffered(std::FILE*, std::string&, std::size_t, bool*) { return false; }
#endif

// The null device reads as an empty file: PELMRC=/dev/null and saving to /dev/null are
// common idioms, and it can neither hang nor flood a reader.
bool is_null_device(const struct stat& st) {
    struct stat null_st;
    return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null_st) == 0 &&
           S_ISCHR(null_st.st_mode) && null_st.st_rdev == st.st_rdev;
}

// Opens an existing file for reading without ever waiting in open() or read(): the open
// is non-blocking, so a FIFO without a writer or a device cannot hang it, and anything
// but a regular file is refused before a byte is read (a FIFO could feed the reader
// forever, /dev/zero would never end). Blocking is restored once the file is known.
file_t open_regular(const std::string& host, const char* mode) {
    int flags = open_flags(mode);
    if (flags < 0) return {};
    int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode) && !is_null_device(st))
        err = NOT_REGULAR_ERROR;
    else if (::fcntl(fd, F_SETFL, flags) != 0)
        err = errno;
    std::FILE* f = err == 0 ? ::fdopen(fd, mode) : nullptr;
    if (!f) {
        if (err == 0) err = errno;
        ::close(fd);
        errno = err;
        return {};
    }
    return file_t(f);
}

// The open descriptors among the first twenty, highest first: the ones the "open"
// command reports.
std::vector<int> open_descriptors() {
    std::vector<int> fds;
    for (int fd = 19; fd >= 0; --fd)
        if (fcntl(fd, F_GETFD) != -1) fds.push_back(fd);
    return fds;
}

}  // namespace

namespace {

file_status_t status_of(const struct stat& st) {
    file_status_t s;
    s.is_dir = S_ISDIR(st.st_mode);
    s.is_regular = S_ISREG(st.st_mode);
    s.size = st.st_size;
    s.mode = st.st_mode & 07777;
    s.atime = st.st_atime;
    s.mtime = st.st_mtime;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

}  // namespace

std::optional<file_status_t> file_status(std::string_view path) {
    struct stat st;
    if (::stat(host_path(path).c_str(), &st) != 0) return std::nullopt;
    return status_of(st);
}

std::optional<file_status_t> stream_status(std::FILE* f) {
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0) return std::nullopt;
    return status_of(st);
}

bool same_file(std::FILE* f, std::string_view path) {
    struct stat open_st, named_st;
    if (::fstat(::fileno(f), &open_st) != 0) return false;
    if (::stat(host_path(path).c_str(), &named_st) != 0) return false;
    return open_st.st_dev == named_st.st_dev && open_st.st_ino == named_st.st_ino;
}

bool same_file(std::string_view a, std::string_view b) {
    struct stat a_st, b_st;
    if (::stat(host_path(a).c_str(), &a_st) != 0) return false;
    if (::stat(host_path(b).c_str(), &b_st) != 0) return false;
    return a_st.st_dev == b_st.st_dev && a_st.st_ino == b_st.st_ino;
}

int file_access_host(std::string_view path, int mode) {
    return ::access(host_path(path).c_str(), mode);
}

int remove_file(std::string_view path) { return ::unlink(host_path(path).c_str()); }

int rename_file(std::string_view from, std::string_view to) {
    return ::rename(host_path(from).c_str(), host_path(to).c_str());
}

int set_file_times(std::string_view path, std::time_t atime, std::time_t mtime) {
    timespec times[2] = {{atime, 0}, {mtime, 0}};
    return ::utimensat(AT_FDCWD, host_path(path).c_str(), times, 0);
}

unsigned set_umask(unsigned mask) { return ::umask(static_cast<mode_t>(mask)); }

file_t::~file_t() {
    if (f_) std::fclose(f_);
}

file_t& file_t::operator=(file_t&& o) noexcept {
    if (this != &o) {
        if (f_) std::fclose(f_);
        f_ = o.f_;
        o.f_ = nullptr;
    }
    return *this;
}

std::FILE* file_t::release() {
    std::FILE* f = f_;
    f_ = nullptr;
    return f;
}

int file_t::close() {
    if (!f_) {
        errno = EBADF;
        return -1;
    }
    std::FILE* f = release();
    // A write that failed earlier leaves only the error flag: its data is gone from the
    // buffer, so the flush below would succeed.
    int err = std::ferror(f) ? EIO : 0;
    if (std::fflush(f) != 0) err = errno;
    if (std::fclose(f) != 0 && err == 0) err = errno;
    if (err == 0) return 0;
    errno = err;
    return -1;
}

file_t open_stream(std::string_view path, const char* mode) {
    if (mode[0] == 'r') return open_regular(host_path(path), mode);
    return open_own_stream(path, mode);
}

namespace {

// The open(2) flags of a stdio mode.
int stdio_open_flags(std::string_view mode) {
    bool plus = mode.find('+') != std::string_view::npos;
    int flags = plus ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
    if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
    return flags;
}

}  // namespace

file_t open_own_stream(std::string_view path, const char* mode) {
    // Opened without waiting: a FIFO that nobody reads refuses at once (ENXIO) instead of
    // holding the session in the open; the descriptor then blocks as usual for writing.
    int fd = ::open(host_path(path).c_str(), stdio_open_flags(mode) | O_NONBLOCK | O_CLOEXEC,
                    0666);
    if (fd < 0) return {};
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) (void)::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    std::FILE* raw = ::fdopen(fd, mode);
    if (!raw) {
        int err = errno;
        ::close(fd);
        errno = err;
        return {};
    }
    file_t f(raw);
    // A directory is never a file that opens, for reading either.
    struct stat st;
    if (f && ::fstat(::fileno(f.get()), &st) == 0 && S_ISDIR(st.st_mode)) {
        (void)f.close();
        errno = EISDIR;
        return {};
    }
    return f;
}

std::string error_text(int err) {
    if (err == NOT_REGULAR_ERROR) return "Not a regular file";
    return std::strerror(err);
}

file_t open_overwrite(std::string_view path) {
    int fd = ::open(host_path(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return {};
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) {
        int err = errno;
        ::close(fd);
        errno = err;
    }
    return file_t(f);
}

int truncate_here(std::FILE* f) {
    // After a failed flush the descriptor's position is where the written bytes end.
    int result = std::fflush(f);
    int err = errno;
    off_t at = ::lseek(::fileno(f), 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(::fileno(f), at) != 0) return -1;
    errno = err;
    return result == 0 ? 0 : -1;
}

int cut_back(std::FILE* f, std::int64_t size) {
    // A failed flush leaves its bytes in the buffer, to be tried again at the close.
    (void)std::fflush(f);
    __fpurge(f);
    std::clearerr(f);
    if (::ftruncate(::fileno(f), static_cast<off_t>(size)) != 0) return -1;
    return ::lseek(::fileno(f), static_cast<off_t>(size), SEEK_SET) < 0 ? -1 : 0;
}

file_t create_exclusive(std::string_view path, const char* mode) {
    int flags = open_flags(mode);
    if (flags < 0) return {};
    std::string host = host_path(path);
    int fd = ::open(host.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    return stream_on_new_file(fd, host, mode);
}

file_t make_temp(std::string& templ, int suffix_len, const char* mode) {
    std::size_t tail = static_cast<std::size_t>(suffix_len) + TEMP_X_COUNT;
    if (suffix_len < 0 || templ.size() < tail ||
        templ.compare(templ.size() - tail, TEMP_X_COUNT, "XXXXXX") != 0 || open_flags(mode) < 0) {
        errno = EINVAL;
        return {};
    }
    std::string host = host_path(templ);
    int fd = ::mkostemps(host.data(), suffix_len, O_CLOEXEC);
    if (fd < 0) return {};
    // The host path ends in the same characters as the program path, so the made name
    // goes back to the same place.
    templ.replace(templ.size() - tail, TEMP_X_COUNT, host, host.size() - tail, TEMP_X_COUNT);
    return stream_on_new_file(fd, host, mode);
}

file_map_t::file_map_t(std::FILE* f) {
    struct stat st;
    if (!f || ::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return;
    fd_ = ::fileno(f);
    file_size_ = st.st_size;
}

file_map_t::~file_map_t() { unmap(); }

void file_map_t::unmap() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

std::optional<std::string_view> file_map_t::bytes(std::int64_t offset, std::size_t len) {
    // A window this large costs few mappings on a listing, and holds little memory.
    constexpr std::int64_t WINDOW = 4 << 20;
    if (fd_ < 0 || offset < 0 || offset >= file_size_) return std::nullopt;
    std::int64_t want = std::min(static_cast<std::int64_t>(len), file_size_ - offset);
    if (!data_ || offset < start_ || offset + want > start_ + static_cast<std::int64_t>(size_)) {
        unmap();
        const std::int64_t page = ::sysconf(_SC_PAGESIZE) > 0 ? ::sysconf(_SC_PAGESIZE) : 4096;
        std::int64_t from = offset - offset % page;
        std::int64_t size = std::min(std::max(WINDOW, offset + want - from), file_size_ - from);
        void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd_,
                         static_cast<off_t>(from));
        if (p == MAP_FAILED) return std::nullopt;
        data_ = static_cast<const char*>(p);
        start_ = from;
        size_ = static_cast<std::size_t>(size);
    }
    return std::string_view(data_ + (offset - start_), static_cast<std::size_t>(want));
}

long long read_at(std::FILE* f, std::int64_t offset, char* buf, std::size_t len) {
    for (;;) {
        ssize_t n = ::pread(::fileno(f), buf, len, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool read_line(std::FILE* f, std::string& line, std::size_t max) {
    line.clear();
    flockfile(f);
    bool ended = false;
    while (!ended && line.size() < max) {
        if (take_buffered(f, line, max - line.size(), &ended)) continue;
        int c = getc_unlocked(f);
        if (c == EOF) break;
        line += static_cast<char>(c);
        ended = c == '\n';
    }
    funlockfile(f);
    return !line.empty();
}

int open_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The descriptors below fd are open by now, so fd is the number open(2) gives.
        int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got == -1) return -1;
        if (got == fd) continue;
        int moved = ::dup2(got, fd);
        int err = errno;
        ::close(got);
        if (moved == -1) {
            errno = err;
            return -1;
        }
    }
    return 0;
}

std::string open_descriptors_text() {
    std::string text = "open file descriptors:";
    for (int fd : open_descriptors()) text += " " + std::to_string(fd);
    text += "\n";
    return text;
}

}  // namespace pelm::platform
