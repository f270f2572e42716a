// The message copier: every display, save, print, inclusion and write-back of a message
// copies it with copy_msg (declared in view/view.h) from the working copy, filtering
// headers, indenting, squeezing empty lines, cutting after the top lines or renewing the
// Status header. Lines are copied byte for byte; it changes no message record.
#pragma once

#include <cstdint>
#include <string>

#include "view/view.h"

namespace pelm {

// The Status header written for a message with these m_flags: "Status: O", then R when
// neither UNREAD nor PRESERVE is set, S for SAVED, r for REPLIED, p for PRINTED and f for
// FORWARD, ended by CR LF.
std::string status_header(std::uint32_t m_flags);

}  // namespace pelm
