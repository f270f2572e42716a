// Advisory locks on open files: open-file-description record locks on the whole file
// (F_OFD_SETLK), shared for reading and exclusive otherwise, never blocking, plus the
// NAME.lock dot-lock file that delivery agents take for the system mailbox.
// Host decisions: OFD locks conflict with the classic fcntl locks of delivery agents and
// survive the close of another descriptor of the same file; where the kernel refuses them
// (EINVAL) the classic F_SETLK lock is used. EAGAIN, EACCES and EWOULDBLOCK mean "would
// block". The dot-lock is created empty with O_CREAT|O_EXCL, mode 0644; one whose
// modification time is more than five minutes old is stale: it is removed and the creation
// tried once more. When the directory refuses the creation (EACCES, EPERM, EROFS) no
// dot-lock is taken and the result is ok.
#pragma once

#include <cstdio>
#include <string_view>

namespace pelm::platform {

enum class lock_result_t { ok, would_block, error };

// Tries once to lock the whole file of an open stream.
lock_result_t try_lock_stream(std::FILE* f, bool exclusive);
// Flushes the stream, then releases its lock.
void unlock_stream(std::FILE* f);

// Tries once to create path + ".lock" with O_EXCL; a dot-lock older than five minutes is
// stale and removed first. ok also when the directory is not writable (no dot-lock taken;
// *taken tells).
lock_result_t try_dot_lock(std::string_view path, bool* taken);
void remove_dot_lock(std::string_view path);

}  // namespace pelm::platform
