// Showing messages on the screen: display_msg (declared in view/view.h) and the reading
// commands, which choose the messages to show and move the current message.
#pragma once

#include "base/base.h"

namespace pelm {

// type, print, top, next, previous and t, n, p, +, -, P, Print, T, Type; also run with the
// name "next" for an empty command line. top shows only the first lines of the body; "+"
// shows the body alone and never uses the outside pager; a capitalised name keeps every
// header. Without a list: next, n, "+" and "-"/previous move the current message first
// (skipping deleted and saved messages, wrapping with the variable wrap), printing "No more
// messages.\n" or "No previous message.\n" and returning -1 at the ends. Shows each listed
// message in turn as the current one (nothing while DO_PIPE); the list shown is the output
// list. -1 also for "No messages.\n", a bad list, and "Not while you're in the editor, you
// don't.\n" while a letter is being composed.
int readmsg(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm
