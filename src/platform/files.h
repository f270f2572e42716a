// Files: binary only, never translated. Paths are program paths; each call maps them to
// host paths itself.
// Host decisions: stdio streams; every descriptor the layer opens is close-on-exec, so
// outside programs inherit no folder (and no lock with it), except the /dev/null that
// stands in for a closed standard descriptor. New files are created with
// O_CREAT|O_EXCL and mode 0600 (subject to the umask), which never follows a symlink
// planted at the name. Files are opened for reading non-blocking and only when regular
// (or the null device, which reads as empty), so that a FIFO or a device named as a
// folder or an init file cannot hang or flood the program. read_line scans the stream's buffer directly on glibc.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace pelm::platform {

struct file_status_t {
    bool is_dir = false;
    bool is_regular = false;
    std::int64_t size = 0;
    unsigned mode = 0;      // permission bits
    std::time_t atime = 0;
    std::time_t mtime = 0;
    std::uint64_t dev = 0;      // device and inode: which file it is, by any name
    std::uint64_t ino = 0;
    std::int64_t mtime_ns = 0;  // the modification time in nanoseconds
};

// stat(); nullopt with errno on failure.
std::optional<file_status_t> file_status(std::string_view path);
// fstat() of an open stream; nullopt with errno on failure.
std::optional<file_status_t> stream_status(std::FILE* f);
// Whether path names the very file the open stream f reads or writes (same device and
// inode): false when the name is gone or leads elsewhere now.
bool same_file(std::FILE* f, std::string_view path);
// Whether two paths name one existing file (same device and inode), by whatever names:
// links, symlinks, "..". False when either cannot be looked up.
bool same_file(std::string_view a, std::string_view b);
// access(): mode is a combination of the R_OK/W_OK/X_OK values below, F_OK is 0.
inline constexpr int ACCESS_EXISTS = 0, ACCESS_READ = 4, ACCESS_WRITE = 2, ACCESS_EXEC = 1;
int file_access_host(std::string_view path, int mode);
// unlink(): removes a file, never a directory.
int remove_file(std::string_view path);
int rename_file(std::string_view from, std::string_view to);
int set_file_times(std::string_view path, std::time_t atime, std::time_t mtime);
unsigned set_umask(unsigned mask);  // returns the old mask

// An open stdio stream that closes itself. Writers call close() and check it: a failed
// close is a failed write.
class file_t {
public:
    file_t() = default;
    explicit file_t(std::FILE* f) : f_(f) {}
    ~file_t();
    file_t(file_t&& o) noexcept : f_(o.f_) { o.f_ = nullptr; }
    file_t& operator=(file_t&& o) noexcept;
    file_t(const file_t&) = delete;
    file_t& operator=(const file_t&) = delete;
    std::FILE* get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }
    std::FILE* release();
    // Flushes and closes; -1 with errno when either failed.
    [[nodiscard]] int close();

private:
    std::FILE* f_ = nullptr;
};

// errno of an open for reading refused because the file is not a regular one (a FIFO,
// a device, a socket); error_text() names it.
inline constexpr int NOT_REGULAR_ERROR = 4096;
// strerror(), and a text for NOT_REGULAR_ERROR.
std::string error_text(int err);

// fopen() with a stdio mode ("r", "w", "a", "r+", ...), binary always. A directory does
// not open (errno EISDIR), whatever the mode. The reading modes ("r", "r+") open only a
// regular file or the null device (errno NOT_REGULAR_ERROR otherwise), and never wait in
// the open itself.
file_t open_stream(std::string_view path, const char* mode);
// open_stream without the regular-file check, for a file the program made itself (the
// working copy): whatever it is, it is read as it is.
file_t open_own_stream(std::string_view path, const char* mode);
// Opens path for writing from its start without cutting it first (created 0666 when
// missing): a rewrite overwrites the old blocks and cuts what is left with
// truncate_here, which is much cheaper on a large file than freeing it all up front.
file_t open_overwrite(std::string_view path);
// Flushes the stream and cuts its file where the bytes written end, even when the flush
// failed; -1 with errno when the flush or the cut failed.
int truncate_here(std::FILE* f);
// Cuts the stream's file back to size bytes: whatever the stream still holds unwritten is
// dropped, not written after the cut, and the stream's error state is cleared. -1 with
// errno when the cut failed.
int cut_back(std::FILE* f, std::int64_t size);
// Creates path exclusively (O_CREAT|O_EXCL, mode 0600) and opens it with the given mode.
// errno EEXIST when the name exists (a symlink included).
file_t create_exclusive(std::string_view path, const char* mode);
// Creates a unique file from a template whose name ends in six X characters (before an
// optional suffix of suffix_len characters); the template is rewritten to the name made.
// errno EINVAL when the template has no six X characters there (templ unchanged).
file_t make_temp(std::string& templ, int suffix_len, const char* mode);

// pread(): up to len bytes of the stream's file at offset, without moving the stream or
// touching its buffer (a stream only read sees the same bytes). The count read, 0 at the
// end, -1 with errno on failure.
long long read_at(std::FILE* f, std::int64_t offset, char* buf, std::size_t len);

// A read-only view of the file a stream reads through a window of it mapped into memory,
// moved along as other parts are asked for: the memory it holds stays one window, however
// large the file. Only for a file no other program shortens while it is mapped (the
// working copy): the bytes of a mapping cut short cannot be read.
class file_map_t {
public:
    explicit file_map_t(std::FILE* f);
    ~file_map_t();
    file_map_t(const file_map_t&) = delete;
    file_map_t& operator=(const file_map_t&) = delete;
    // The bytes [offset, offset + len) of the file, cut at its end as it was when mapped;
    // none when they cannot be mapped (then the caller reads them).
    std::optional<std::string_view> bytes(std::int64_t offset, std::size_t len);

private:
    void unmap();
    int fd_ = -1;
    std::int64_t file_size_ = 0;
    const char* data_ = nullptr;  // the window
    std::int64_t start_ = 0;      // its offset in the file
    std::size_t size_ = 0;
};

// Reads one line of at most max bytes (the line end included when it fits) into line;
// false at end of file with nothing read. Bytes are kept as they are, NUL included.
// A longer line comes in pieces of max bytes. On a read error the bytes read so far are
// returned (true) or, with none, false; ferror() tells.
bool read_line(std::FILE* f, std::string& line, std::size_t max);

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed (read-only on 0,
// write-only on 1 and 2), so that no file opened later becomes standard input or output.
// Must run before anything opens a file. -1 with errno when /dev/null cannot be opened.
int open_standard_descriptors();

// The descriptor numbers open in this process, for the "open" command: the line
// "open file descriptors:" followed by " N" for each open descriptor from 19 down to 0,
// and "\n". Higher descriptors are not shown.
std::string open_descriptors_text();

}  // namespace pelm::platform
