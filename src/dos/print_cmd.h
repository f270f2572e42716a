// The lpr command: messages printed through the print command, a form feed between them.
#pragma once

#include "base/base.h"

namespace pelm {

// lpr [-P printer | -d printer] [-h] [-n] [message list]: copies the listed messages into
// a write pipe on the value of print_cmd, or "print -P" and the printer (option, else
// variable printer). -h filters headers by the ignore list, -n leaves them out. Marks the
// printed messages PRINTED and sets DO_UPDATE; an interrupt stops after the message being
// printed. -1 after "specify printer!\n", a bad list, "cannot print" with the system's
// error (the pipe could not be opened or written; nothing is printed then), or "cannot
// print through \"%s\": exit status %d\n" (or "at" the printer) when the print command
// failed; nothing is marked printed then. An unknown option letter shows the help topic
// "lpr". 0 after "%d message%s printed ...".
int lpr_cmd(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
