#include "folder/lock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/base.h"
#include "folder/file_open.h"
#include "platform/platform.h"
#include "settings/paths.h"
#include "settings/settings.h"

namespace pelm {
namespace {

// Both locks or neither, so that two programs taking them in different orders never
// hold one each. dot_path names the dot-lock's file, empty for none.
platform::lock_result_t try_locks(std::FILE* f, const std::string& dot_path, bool exclusive,
                                  bool* dot_taken) {
    *dot_taken = false;
    platform::lock_result_t r = platform::try_lock_stream(f, exclusive);
    if (r != platform::lock_result_t::ok || dot_path.empty()) return r;
    r = platform::try_dot_lock(dot_path, dot_taken);
    if (r != platform::lock_result_t::ok) {
        int err = errno;
        platform::unlock_stream(f);
        errno = err;
    }
    return r;
}

// Empties the file at path; false with errno set when that failed.
bool truncate_file(const std::string& path) {
    platform::file_t t = platform::open_stream(path, "w");
    return t && t.close() == 0;
}

enum class taken_t { locked, failed, interrupted };

// Takes the locks of f, waiting a second between attempts while someone else holds one.
taken_t take_locks(std::FILE* f, const std::string& path, bool exclusive, bool* dot_taken) {
    // The dot-lock that delivery agents honour sits beside the system mailbox's own name,
    // whatever name it was opened by.
    std::string dot_path = is_spool_mailbox(path) ? core_state.spool_mailbox : "";
    interrupt_note_guard_t hook;
    bool waited = false;
    for (;;) {
        platform::lock_result_t r = try_locks(f, dot_path, exclusive, dot_taken);
        if (r == platform::lock_result_t::ok) break;
        if (r == platform::lock_result_t::error) {
            int err = errno;
            if (waited && !(core_state.glob_flags & REDIRECT)) print("\n");
            sys_error("Unable to lock \"" + path + "\"", err);
            return taken_t::failed;
        }
        if (!(core_state.glob_flags & REDIRECT)) {
            print(waited ? "." : "\nwaiting to lock");
            flush_output();
        }
        waited = true;
        platform::sleep_seconds(1);
        platform::poll();
        if (core_state.glob_flags & WAS_INTR) {
            if (!(core_state.glob_flags & REDIRECT)) print("\n");
            // What the caller reports is the interrupt, not whatever the wait left behind.
            errno = EINTR;
            return taken_t::interrupted;
        }
    }
    if (waited && !(core_state.glob_flags & REDIRECT)) print("\n");
    return taken_t::locked;
}

// Whether path still names the file that f, opened for writing, has locked. Someone may
// have removed it (another session emptied that folder) or put another file in its place
// while we waited: what we wrote would then go into a file that no name leads to, or into
// one that is not ours to write.
bool still_named(std::FILE* f, const std::string& path) { return platform::same_file(f, path); }

// Opens path again after its file went away under us, a few times at most.
constexpr int REOPEN_TRIES = 5;

}  // namespace

locked_file_t::locked_file_t(platform::file_t file, std::string path, bool dot_lock)
    : file_(std::move(file)), path_(std::move(path)), dot_lock_(dot_lock) {}

locked_file_t::~locked_file_t() { unlock(); }

locked_file_t::locked_file_t(locked_file_t&& o) noexcept
    : file_(std::move(o.file_)), path_(std::move(o.path_)), dot_lock_(o.dot_lock_) {
    o.dot_lock_ = false;
}

locked_file_t& locked_file_t::operator=(locked_file_t&& o) noexcept {
    if (this != &o) {
        unlock();
        file_ = std::move(o.file_);
        path_ = std::move(o.path_);
        dot_lock_ = o.dot_lock_;
        o.dot_lock_ = false;
    }
    return *this;
}

void locked_file_t::unlock() {
    if (file_) platform::unlock_stream(file_.get());
    if (dot_lock_) platform::remove_dot_lock(path_);
    dot_lock_ = false;
}

int locked_file_t::close() {
    if (!file_) return 0;
    // Written data reaches the file before the lock goes.
    int flushed = std::fflush(file_.get());
    int err = errno;
    unlock();
    int closed = file_.close();
    if (flushed != 0) {
        errno = err;
        return -1;
    }
    return closed;
}

locked_file_t lock_fopen(const std::string& path, const char* mode) {
    if (core_state.debug != 0 && is_set("deadlock")) {
        var_unset(settings_state.set_list, "deadlock");
        errno = EDEADLK;
        return {};
    }
    // "w" truncates only once the lock is ours: a writer holding it must not lose its
    // text. The stream appends, which after the truncation is from the start.
    bool truncate = std::strcmp(mode, "w") == 0;
    bool exclusive = std::strcmp(mode, "r") != 0;
    for (int tries = 0;; ++tries) {
        platform::file_t f = mask_fopen(path, truncate ? "a" : mode);
        if (!f) return {};
        bool dot_taken = false;
        taken_t taken = take_locks(f.get(), path, exclusive, &dot_taken);
        if (taken != taken_t::locked) return {};
        locked_file_t locked(std::move(f), dot_taken ? core_state.spool_mailbox : path,
                             dot_taken);
        if (exclusive && !still_named(locked.get(), path)) {
            if (tries + 1 < REOPEN_TRIES) continue;
            (void)locked.close();
            errno = ESTALE;
            return {};
        }
        if (truncate && !truncate_file(path)) {
            int err = errno;
            (void)locked.close();
            errno = err;
            return {};
        }
        return locked;
    }
}

int close_lock(locked_file_t& file) { return file.close(); }

int begin_line(locked_file_t& file, const std::string& path) {
    platform::file_t f = platform::open_stream(path, "r");
    if (!f || std::fseek(f.get(), -1, SEEK_END) != 0 || std::fgetc(f.get()) == '\n') return 0;
    return std::fputc('\n', file.get()) == EOF || std::fflush(file.get()) != 0 ? -1 : 0;
}


}  // namespace pelm
