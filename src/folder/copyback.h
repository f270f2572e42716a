// Writing the current folder back from the working copy, and the test whether the folder
// file changed on disk since it was last looked at.
#pragma once

namespace pelm {

// Writes the folder back: renewed Status headers, deleted messages dropped, read messages
// of the system mailbox moved to the mbox. question (none: ask nothing) is asked when the
// folder changed on disk meanwhile. 1 written back or nothing to do, 0 not done (refused
// or failed, reported), -1 the folder file was removed because no message was left.
// Until the write-back exists this writes nothing and answers "nothing to do".
int copyback(const char* question);

// 1 when the current folder's size differs from the recorded folder size (which is then
// updated), else 0. Also refreshes the system mailbox's size. "Unable to stat %s" when
// the folder cannot be looked up for another reason than being absent.
int folder_changed();

}  // namespace pelm
