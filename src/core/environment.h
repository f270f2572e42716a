// The user's environment: login name, home and the mail directories, taken from the
// environment and from the UUPC configuration files that UUPCUSRRC and UUPCSYSRC name,
// else from the host (USER, the password entry, MAIL, /var/mail, the installed library).
// Fills core_state's login_name, spool_dir, lib_dir and spool_mailbox; sets the first
// variables.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace pelm {

// Runs once at start-up, before the working copy exists. Fills core_state.login_name,
// spool_dir, lib_dir and spool_mailbox (MAIL without a UUPC system file, else the login
// name in the spool directory); sets the variables home (when home is usable), realname (when
// NAME is set), hostname (when own hosts are known) and prog_name (from
// core_state.prog_name, which must be set first), and the initial internal settings.
// Ends the program with status 1 (std::exit, no cleanup) when a configuration file cannot
// be opened or the home, the login name or the spool directory cannot be found.
void init_env();

// The value of the first line "name=value" of a configuration file whose text before the
// first "=" is exactly name; none when there is no such line. Rewinds the file first.
// Lines are read in pieces of at most 511 bytes, each piece taken as a line; the line end
// (LF or CR LF) is removed and nothing else: blanks and other bytes are kept.
std::optional<std::string> lookup_setting(std::FILE* file, std::string_view name);

}  // namespace pelm
