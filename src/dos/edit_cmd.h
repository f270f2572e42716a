// The edit command: messages changed with an outside editor and read back into the folder.
#pragma once

#include "base/base.h"

namespace pelm {

// edit, e, v [message list]: each listed message (after the first, only when the answer to
// "Edit message %d [y/n/q]? " is empty or begins with "y") is copied with a fresh Status
// line into a new private file e_XXXXXX in tmpdir, else home, else TMPDIR or /tmp, the editor
// (visual for v, else editor; "e" when unset) runs on it, and the file replaces the
// message's record; the file is removed once read back. Unread messages become read
// (DO_UPDATE). -1 after "\"%s\" is read-only.\n", a bad list, "can't create %s" with the
// system's error, or a failed copy into the file (the message stays as it was); else 0.
int edit_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
