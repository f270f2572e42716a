// The host's own answers where the program's DOS defaults name nothing on Linux: the
// user's account, the temporary directory, the system's spool, shell and transport, and
// where the running program's file lies.
// Host decisions: the account is the password entry of the real user id; the temporary
// directory is TMPDIR of the program's environment table when set and not empty, else
// /tmp; the running program's file is what /proc/self/exe leads to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelm::platform {

inline constexpr const char* SPOOL_DIR = "/var/mail";          // where delivery agents put mail
inline constexpr const char* SYSTEM_SHELL = "/bin/sh";          // when SHELL names none
inline constexpr const char* SYSTEM_TRANSPORT = "/usr/sbin/sendmail";  // every MTA's entry

struct account_t {
    std::string login;  // the password entry's name
    std::string home;   // its home directory (may be empty)
};

// The password entry of the real user id; none when the host has no entry for it.
std::optional<account_t> user_account();

// TMPDIR when set and not empty, else /tmp.
std::string temp_dir();

// The directory rel (relative, "/"-separated) taken from the directory of the running
// program's file, lexically normalised ("/opt/pelm/bin" and "../share/pelm" give
// "/opt/pelm/share/pelm"); empty when the program's file cannot be found.
std::string beside_program(std::string_view rel);

// Whether the running program's file lies directly in the directory dir (compared by
// device and inode, so another spelling of the same directory counts).
bool program_runs_from(std::string_view dir);

// Whether the running program's file lies in the directory dir or in one below it (a test
// program deep in a build tree), compared as program_runs_from does.
bool program_within(std::string_view dir);

}  // namespace pelm::platform
