// The message copier: every display, save, print, inclusion and write-back of a message
// copies it with copy_msg from the working copy, filtering headers, indenting, squeezing
// empty lines, cutting after the top lines or renewing the Status header. Lines are
// copied byte for byte; it changes no message record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace pelm {

// Copy flags: values from the same table as m_flags and the send flags.
enum : std::uint32_t {
    NO_HEADER = 0x00000040,  // leave out the header block and an empty last line
    // UPDATE_STATUS (0x00000400, folder_state.h): fresh Status line; implies NO_IGNORE
    NO_PAGE = 0x00000800,    // display: never the external pager
    INDENT = 0x00001000,     // prefix lines with indent_str; pre/post indent strings
    NO_IGNORE = 0x00002000,  // keep every header
    TOP_ONLY = 0x00004000,   // only the first lines of the body
    // FORWARD (0x00008000, folder_state.h): every header except Status
    DECODED = 0x00100000,    // display and quoting: the message as shown (shown_source)
};

// Copies message n (an index) to out, or to the started pager when out is null. Lines
// copied, or -1 when writing failed or the user quit the pager.
int copy_msg(int n, std::FILE* out, std::uint32_t flags);

// The Status header written for a message with these m_flags: "Status: O", then R when
// neither UNREAD nor PRESERVE is set, S for SAVED, r for REPLIED, p for PRINTED and f for
// FORWARD, ended by CR LF.
std::string status_header(std::uint32_t m_flags);

}  // namespace pelm
