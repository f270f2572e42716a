// Advisory locks on open files: open-file-description record locks on the whole file
// (F_OFD_SETLK), shared for reading and exclusive otherwise, never blocking, plus the
// NAME.lock dot-lock file that delivery agents take for the system mailbox.
#pragma once

#include <cstdio>
#include <string_view>

namespace pelm::platform {

enum class lock_result_t { ok, would_block, error };

// Tries once to lock the whole file of an open stream.
lock_result_t try_lock_stream(std::FILE* f, bool exclusive);
void unlock_stream(std::FILE* f);

// Tries once to create path + ".lock" with O_EXCL; a dot-lock older than five minutes is
// stale and removed first. ok also when the directory is not writable (no dot-lock taken;
// *taken tells).
lock_result_t try_dot_lock(std::string_view path, bool* taken);
void remove_dot_lock(std::string_view path);

}  // namespace pelm::platform
