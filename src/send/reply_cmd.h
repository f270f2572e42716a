// The reply commands: the messages answered, and what a reply takes from them (recipients,
// Cc list, route, In-Reply-To) before the composer writes the letter.
#pragma once

#include <optional>
#include <string>

#include "base/base.h"

namespace pelm {

// reply, respond, r, replysender (the sender) and replyall, R (everyone). The messages
// listed get REPLIED once the letter was sent or ended normally. 0 or -1.
int respond(int argc, argv_t& argv, msg_list_t* list);

// Fills to_list and cc_list from the listed messages (all: their recipients and Cc lists
// too), routes them through route (else variable auto_route when set) and fills
// in_reply_to_buf from variable in_reply_to for the current message.
void gather_reply(const msg_list_t& list, bool all, const std::optional<std::string>& route);

}  // namespace pelm
