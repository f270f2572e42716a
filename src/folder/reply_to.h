// The reply address of a message: whom a reply goes to (the sender, or in "all" mode the
// sender and the recipients). The core is pure: the message's headers, its separator line
// and the settings come in as arguments. reply_to(n, all) reads them from the folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace pelm {

// What reply_to reads of one message.
struct reply_message_t {
    // The value of a header (any case), none when absent or empty.
    std::function<std::optional<std::string>(std::string_view name)> header;
    // The message's "From " separator line, none when it cannot be read.
    std::function<std::optional<std::string>()> from_line;
};

// The settings reply_to obeys.
struct reply_settings_t {
    std::optional<std::string> reply_to_hdr;  // variable reply_to_hdr, none when unset
    bool metoo = false;                       // variable metoo: keep the user's addresses
    own_addresses_t me;                       // the user's addresses for take_me_off
    int debug = 0;                            // the debug level
};

// The reply address(es) of a message, at most 510 characters before cleaning: the
// reply_to_hdr headers, else Reply-To, From, Return-Path, else the separator line's
// sender (with a name found in other headers). With all, the recipients are appended.
// Only whole addresses are taken: one too long even alone keeps its bare address, and
// once one does not fit it and the rest are left out (*cut, when given, says so). File
// and pipe recipients are dropped; the user's own addresses too unless metoo (a list
// left empty then answers the user). "" when the message yields no sender. May print
// "Warning: message contains no `reply_to_hdr' headers.\n" and address warnings.
std::string reply_to(const reply_message_t& message, bool all, const reply_settings_t& settings,
                     bool* cut = nullptr);

// reply_to of message index n of the current folder with the current settings, from the
// whole values of its headers.
std::string reply_to(int n, bool all, bool* cut = nullptr);

// The Cc: list of message index n for a reply to all, from the whole Cc: value: cleaned,
// without file recipients, and unless metoo without the user's own addresses. None when
// it has no Cc: header.
std::optional<std::string> cc_to(int n);

// The subject of a reply to message index n: its Subject: with "Re: " in front unless it
// already begins with "Re:" in any case. None when it has no Subject: header.
std::optional<std::string> subject_to(int n);

}  // namespace pelm
