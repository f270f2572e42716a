// Finding mail that arrived while the program runs: reading what grew in the current
// folder into the table, announcing it, noticing growth of the system mailbox while
// another folder is open, and starting over when the system mailbox shrank.
#pragma once

namespace pelm {

// What looking at the current folder found.
enum class new_mail_t {
    nothing,     // nothing new arrived
    messages,    // new messages are in the table now
    changed,     // someone else shrank, replaced or rewrote the folder ("Someone changed")
    unreadable,  // what arrived could not be read into the table (reported)
};

// Reads what arrived in the current folder since it was last read. from_update is 1 for
// the write-back, which asks the user about a folder that shrank instead of reloading it.
// Otherwise a folder that shrank, was replaced or was rewritten is read again from its
// start into a new working copy; the old one stays on disk, named in a message, since it
// may hold the only copy of what the table held. When the working copy holds mail a
// failed write-back could not put back (core_state.keep_tempfile) nothing is read: it
// is kept in use as it is, and the folder stays reported as changed to every later check. A failed read
// is undone entirely, so that every later check, the write-back's included, tries again
// from the same place instead of writing over what could not be read.
[[nodiscard]] new_mail_t read_new_mail(int from_update);

// 1 when something happened that the caller should handle (new messages, a changed
// folder, a failed load during an update), 0 when nothing new arrived.
int get_new_mail(int from_update);

// Announces the messages the user was not told about yet ("New mail ..."), unless the
// variable quiet holds the word newmail. 1, or 0 when the table has fewer messages than
// the user was told about (the status report is printed instead).
int show_new_mail();

// The check between commands: reads and announces new mail of the current folder, and
// reports once that the system mailbox grew while another folder is open. -1 when that
// report was printed, else 1 when the current folder changed on disk, 0 when not.
int check_new_mail();

}  // namespace pelm
