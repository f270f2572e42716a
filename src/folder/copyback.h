// Writing the current folder back from the working copy, and the test whether the folder
// file changed on disk since it was last looked at. The working copy is never changed
// here: when a write-back fails part-way it holds the only complete text, and the program
// keeps it at exit (core_state.keep_tempfile).
#pragma once

namespace pelm {

// Asks a yes-or-no question of the user; true for yes.
using yes_no_t = bool (*)(const char* question);

// What copyback did.
enum class copyback_t {
    written,   // written back, or nothing to do
    not_done,  // refused, or failed (reported)
    removed,   // the folder file was removed because no message was left
};

// copyback's own state.
struct copyback_state_t {
    bool first_call = true;  // the first write-back of a run skips the change check
};
extern copyback_state_t copyback_state;

// Writes the folder back: renewed Status headers, deleted messages dropped, and in the
// system mailbox read messages moved to the mbox (or kept with hold, dropped with
// autodelete), saved ones dropped unless keepsave or preserved. Mail that arrived in the
// folder meanwhile is read into the table first; question (none: ask nothing) is asked
// about it through ask, which answers true for yes. The current message keeps
// pointing at the same message in the rewritten folder. A termination that arrives during
// the rewrite is acted on after it.
// On a failure part-way sets core_state.keep_tempfile (cleared by a later success).
copyback_t copyback(const char* question, yes_no_t ask);

// 1 when the current folder's size differs from the recorded folder size (which is then
// updated), or when its file is no longer the one the table was read from (another file,
// or the same one rewritten; see folder_file_rewritten), else 0. Also refreshes the
// system mailbox's size. "Unable to stat %s" when the folder cannot be looked up for
// another reason than being absent.
int folder_changed();

}  // namespace pelm
