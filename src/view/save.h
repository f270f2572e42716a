// The save, copy and write commands: messages of the current folder appended to a file, or
// spread over files named after each message's author or subject in a directory.
#pragma once

#include "base/base.h"

namespace pelm {

// save, s, copy, co, write, w [-a|-A|-s|-S|-f] [!] [message list] [file]. save and copy
// write whole messages with a fresh Status line, write the bodies only; save and write mark
// each message SAVED (and set DO_UPDATE) once its copy is safely on disk. The default file
// is the variable mbox ("~/mbox"); -a/-s put each message in a file named after its
// author/subject, -A/-S all of them in the file named after the first one; -f or "!"
// truncates the target first. 0 (also when the user declined or a message failed), or -1
// after a message: a bad list, no file for write, a bad path, a directory, a target that
// cannot be opened or closed.
int save_msg(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
