// Locked opening of folders and mailboxes: an advisory lock on the open file (shared for
// reading, exclusive otherwise), and for the system mailbox the NAME.lock file that
// delivery agents honour. Waits a second between attempts; an interrupt ends the wait.
#pragma once

#include <cstdio>
#include <string>

#include "platform/files.h"

namespace pelm {

// An open, locked stream; the destructor unlocks and closes it.
class locked_file_t {
public:
    locked_file_t() = default;
    locked_file_t(platform::file_t file, std::string path, bool dot_lock);
    ~locked_file_t();
    locked_file_t(locked_file_t&& o) noexcept;
    locked_file_t& operator=(locked_file_t&& o) noexcept;
    locked_file_t(const locked_file_t&) = delete;
    locked_file_t& operator=(const locked_file_t&) = delete;
    std::FILE* get() const { return file_.get(); }
    explicit operator bool() const { return static_cast<bool>(file_); }
    // Unlocks and closes; -1 with errno when the close failed (a failed write).
    [[nodiscard]] int close();

private:
    void unlock();
    platform::file_t file_;
    std::string path_;       // for the dot-lock
    bool dot_lock_ = false;  // a NAME.lock file was made and must be removed
};

// Opens path with a stdio mode (files it creates are private to the owner) and locks it,
// printing "\nwaiting to lock" and a dot per second while someone else holds the lock
// (silent when input is redirected). "w" empties the file only once the lock is held. A
// file for writing (any mode but "r") that was removed or replaced while the lock was
// awaited is opened again; the stream is at its start. Empty on failure: the open failed
// (errno set), the lock failed ("Unable to lock \"%s\"" reported), an interrupt ended the
// wait (EINTR), or the file kept changing under the lock (ESTALE). With the debug level
// set and the variable deadlock set, unsets deadlock and fails once.
locked_file_t lock_fopen(const std::string& path, const char* mode);

// Unlocks and closes; 0, or -1 with errno when the close failed.
[[nodiscard]] int close_lock(locked_file_t& file);

// For a folder that file (locked at path) appends to: when the file's last line has no
// line end (a write that failed part-way left it so), writes one, so that the next
// separator line begins a message instead of running on in the one before. 0, or -1 with
// errno when that write failed.
[[nodiscard]] int begin_line(locked_file_t& file, const std::string& path);

}  // namespace pelm
