// The commands that fill the mail aliases, command aliases, own headers and function keys
// (alias_list, cmd_list, hdr_list, fkey_list), and the alternates. The lists are read by
// address expansion, command-alias expansion, the outgoing headers and saveopts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/base.h"

namespace pelm {

// alias, unalias, expand, cmd, uncmd, my_hdr, un_hdr, fkey, unfkey. Without arguments the
// list is shown; with one name its value; otherwise the words define an entry (for alias
// the value is normalised as an address list). 0, or -1 after "%s what?\n", "expand
// which alias?\n", "header labels must end with a ':' (%s)\n", an over-long definition
// or a refused one.
int alias_cmd(int argc, argv_t& argv, msg_list_t* list);

// alternates, alts: with arguments replaces the alternates; without, lists them. 0.
int alternates_cmd(int argc, argv_t& argv, msg_list_t* list);

// An alternate as typed in its stored form: a "!" path reversed, a "*" pattern as it is,
// a host name as host!login reversed.
std::string alternate_stored_form(std::string_view typed, std::string_view login_name);
// A stored alternate as the lister shows it; giving the shown text back to alternates
// stores the same entry.
std::string alternate_shown_form(std::string_view stored, std::string_view login_name);
// The current alternates in their shown forms, each followed by a blank; "" when none are
// set. The alternates command prints it with a newline; saveopts writes "alts " before it.
std::string alternates_listing();

// The macro text defined with fkey for a function key, or none. This is where the line
// editor looks up a function key when one is pressed; the console reader does not deliver
// function keys yet, so nothing calls it so far.
std::optional<std::string> fkey_macro(std::string_view key);

}  // namespace pelm
