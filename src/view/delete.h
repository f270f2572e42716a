// The commands that mark messages for removal or keep them in the system mailbox: delete,
// undelete, dt, dp, preserve and unpreserve. They change only the table and DO_UPDATE; the
// folder file changes at the next write-back.
#pragma once

#include "base/base.h"

namespace pelm {

// delete, d, undelete, u, dt, dp [message list]: sets DELETE on the listed messages (a
// name beginning with "u" clears it) and sets DO_UPDATE. Deleting the current message moves
// it to the next one that is neither deleted nor saved; dt and dp (and delete with the
// variable autoprint set) then show it, or print "No more messages.\n" when there is none.
// The list is left in *list. 0, or -1 after "Folder is read-only\n" or a bad list.
int delete_cmd(int argc, argv_t& argv, msg_list_t* list);

// preserve, pre, unpreserve, unpre [message list]: sets PRESERVE (a name beginning with
// "un" clears it); DO_UPDATE is set only when a bit changed. 0, or -1 after a bad list.
int preserve_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
