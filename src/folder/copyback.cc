#include "folder/copyback.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "folder/folder.h"
#include "folder/folder_state.h"
#include "folder/load.h"
#include "folder/lock.h"
#include "folder/loose.h"
#include "folder/new_mail.h"
#include "platform/platform.h"
#include "settings/paths.h"
#include "settings/settings.h"

namespace pelm {

copyback_state_t copyback_state;

namespace {

// A large buffer keeps the rewrite of a big folder to few system calls.
constexpr std::size_t WRITE_BUFFER = 256 * 1024;

bool in_spool() { return is_spool_mailbox(core_state.mailfile); }

// The folder changed on disk: read what arrived and, when there is news and the user can
// be asked, ask. False when the write-back must not go on. A rewrite would destroy what
// could not be read, or what someone else wrote into a system mailbox that shrank, so
// neither goes ahead without the user's yes.
bool decide_on_changes(const char* question, yes_no_t ask) {
    new_mail_t news = read_new_mail(1);
    if (news == new_mail_t::unreadable) {
        print("Unable to update " + core_state.mailfile + ": new mail could not be read\n");
        return false;
    }
    if (news == new_mail_t::nothing) return true;
    bool can_ask = question && !(core_state.glob_flags & REDIRECT);
    if (!can_ask) {
        if (news != new_mail_t::changed) return true;
        print("\nUnable to update " + core_state.mailfile + ": it was changed meanwhile\n");
        return false;
    }
    if (show_new_mail() != 1) return news != new_mail_t::changed;
    return ask(question);
}

bool take_changes(const char* question, yes_no_t ask) {
    if (decide_on_changes(question, ask)) {
        // Agreed to, the folder as it is now is what the rewrite goes over; the check
        // under the lock must not find the same change again.
        if (auto st = platform::file_status(core_state.mailfile)) note_folder_file(*st);
        return true;
    }
    // Measured from what the table read, a folder that someone else rewrote stays changed
    // for the next check, which reads it again, or the next write-back, which asks again;
    // otherwise a later update would write the table over what that someone put there.
    folder_state.folder_size = folder_state.msg[folder_state.msg_cnt()].m_offset;
    return false;
}

// ---- the rewrite ----

enum class dest_t { dropped, folder, mbox };

struct rewrite_t {
    bool in_spool = false;     // the folder is the system mailbox
    bool autodelete = false;   // read messages are dropped
    bool hold = false;         // read messages stay
    bool keepsave = false;     // saved messages stay
    locked_file_t mbox;        // where read messages go, when open
    std::string mbox_path;     // its path
    bool mbox_whole = true;    // everything counted in saved reached the mbox
    int kept = 0;              // messages written back
    int saved = 0;             // messages moved to the mbox
    int new_current = -1;      // the current message's index in the rewritten folder
    std::int64_t folder_end = 0;  // where the last message written whole to the folder ends
    bool failed = false;       // something failed: the working copy holds the mail
};

// The mbox of the system mailbox. None after a message, or when it is the folder itself
// (whose messages then simply stay).
locked_file_t open_mbox(std::string* path) {
    auto value = get_var("mbox");
    std::string name = value && !value->empty() ? *value : "~/mbox";
    path_result_t p = getpath(name, path_need_t::may_be_new);
    if (p.kind == path_kind_t::directory) {
        print(p.path + " is a directory.\n");
        return {};
    }
    if (p.kind == path_kind_t::error) {
        print("Unable to open " + name + ": " + p.path + "\n");
        return {};
    }
    if (is_same_file(p.path, core_state.mailfile)) return {};
    // Appending also creates it; a truncating open could lose what another program just
    // put there.
    locked_file_t f = lock_fopen(p.path, "a");
    if (!f) {
        sys_error("Unable to write to " + p.path);
        return {};
    }
    // A message cut short by an earlier failed write must not swallow the next one.
    if (begin_line(f, p.path) != 0) {
        sys_error("Unable to write to " + p.path);
        return {};
    }
    *path = p.path;
    return f;
}

dest_t destination(const rewrite_t& rw, std::uint32_t f) {
    if (f & DELETE) return dest_t::dropped;
    if ((f & SAVED) && !rw.keepsave && !(f & PRESERVE) && rw.in_spool) return dest_t::dropped;
    if (rw.autodelete && !(f & (PRESERVE | UNREAD))) return dest_t::dropped;
    if ((f & (PRESERVE | UNREAD)) || rw.hold || !rw.mbox) return dest_t::folder;
    return dest_t::mbox;
}

// The debug trace's labels, in dest_t's order.
constexpr const char* TRACE_LABELS[] = {"\ndeleting message:", "\nsaving in spool:",
                                        "\nsaving in mbox:"};

// "N" for message index n, after the kind's label when it starts a run of that kind.
void trace_destination(dest_t d, int* last, int n) {
    int kind = static_cast<int>(d);
    std::string text = kind != *last ? TRACE_LABELS[kind] : "";
    *last = kind;
    print(text + " " + std::to_string(n + 1));
}

void report_folder_lost(const char* what, int err) {
    print("\n");
    sys_error(what, err);
    print("ALL mail left in " + core_state.tempfile_name + "\n");
    print("Spool mailbox may be corrupted.\n");
}

void report_mbox_lost(const char* what, int err) {
    print("\n");
    sys_error(what, err);
    print("Unresolved mail left in " + core_state.tempfile_name + "\n");
}

void walk(rewrite_t& rw, std::FILE* folder) {
    int last = -1;
    // A loosely read folder must be read the same way again.
    loose_layout_t layout([&rw](int i) {
        return destination(rw, folder_state.msg[i].m_flags) == dest_t::folder;
    });
    if (!layout.begin(folder)) {
        report_folder_lost("WARNING: unable to write back to spool", errno);
        rw.failed = true;
        return;
    }
    rw.folder_end = std::ftell(folder);
    for (int i = 0; i < folder_state.msg_cnt(); ++i) {
        if (i == folder_state.current_msg) rw.new_current = rw.kept;
        dest_t d = destination(rw, folder_state.msg[i].m_flags);
        if (core_state.debug != 0) trace_destination(d, &last, i);
        if (d == dest_t::dropped) continue;
        std::FILE* out = d == dest_t::folder ? folder : rw.mbox.get();
        // Each message before reached the mbox whole (copy_msg flushes).
        auto mbox_before = d == dest_t::mbox ? platform::stream_status(out) : std::nullopt;
        std::uint32_t flags = UPDATE_STATUS;
        bool apart = d == dest_t::folder ? layout.before(i, folder)
                                         : keep_loose_apart(i, out, rw.mbox_path, &flags);
        if (!apart || copy_msg(i, out, flags) < 0) {
            int err = errno;
            if (d == dest_t::folder) {
                report_folder_lost("WARNING: unable to write back to spool", err);
            } else {
                // The message stays in the working copy; what reached the mbox of it goes.
                if (mbox_before) (void)platform::cut_back(out, mbox_before->size);
                report_mbox_lost("WARNING: unable to write to mbox", err);
                rw.mbox_whole = false;
            }
            rw.failed = true;
            return;
        }
        ++(d == dest_t::folder ? rw.kept : rw.saved);
        // copy_msg flushed the message: all of it up to here is in the file.
        if (d == dest_t::folder) rw.folder_end = std::ftell(folder);
    }
}

// After a failed rewrite the folder holds what was written of it, all of it in the table:
// its size becomes the recorded one, and mail delivered after it is read from there.
void remember_partial_folder() {
    auto st = platform::file_status(core_state.mailfile);
    if (!st) return;
    folder_state_t& fs = folder_state;
    fs.folder_size = st->size;
    fs.msg[fs.msg_cnt()].m_offset = st->size;
    note_folder_file(*st);
    if (in_spool()) fs.spool_size = fs.known_spool_size = st->size;
}

std::string plural(int n) { return n == 1 ? "" : "s"; }

// The folder file went away behind the program's back, or something else took its
// place: the table's mail is now only in the working copy, which must outlive the
// program (it names itself at exit). Said once.
void note_folder_lost(const char* how) {
    if (core_state.keep_tempfile || folder_state.msg_cnt() == 0) return;
    // Read-only from the start, the table points into the folder itself.
    auto copy = platform::file_status(core_state.tempfile_name);
    if (!copy || copy->size == 0) return;
    core_state.keep_tempfile = true;
    print("\"" + core_state.mailfile + "\"" + how + ": its mail is kept in " +
          core_state.tempfile_name + "\n");
}

// Once the walk and the closes are done: the outcome line, the removal of an emptied
// folder, the mbox summary, the times, the lock. not_done after any failure.
copyback_t finish(rewrite_t& rw, locked_file_t& lock) {
    copyback_t result = copyback_t::written;
    bool lock_closed = false;
    if (!rw.failed && rw.kept > 0) {
        print(": saved " + std::to_string(rw.kept) + " message" + plural(rw.kept) + "\n");
    } else if (!rw.failed && (rw.in_spool || is_set("save_empty"))) {
        print(": empty\n");
    } else if (!rw.failed) {
        // Removed while still locked, so that no writer is in the middle of it.
        if (platform::remove_file(core_state.mailfile) != 0) {
            int err = errno;
            core_state.glob_flags |= CONT_PRNT;
            sys_error(": cannot remove", err);
        } else {
            print(": removed\n");
            result = copyback_t::removed;
        }
        (void)close_lock(lock);
        lock_closed = true;
    }
    if (rw.saved > 0 && rw.mbox_whole) {
        print("saved " + std::to_string(rw.saved) + " message" + plural(rw.saved) + " in " +
              rw.mbox_path + "\n");
    }
    if (!rw.failed && rw.kept > 0 && rw.in_spool) {
        // Read mail must not look like new mail to whoever watches the mailbox's times.
        std::time_t now = platform::now();
        if (platform::set_file_times(core_state.mailfile, now, now - 2) != 0) sys_error("utime");
    }
    if (rw.failed) remember_partial_folder();
    if (!lock_closed && close_lock(lock) != 0) {
        int err = errno;
        if (!rw.failed) report_folder_lost("WARNING: unable to close spool", err);
        rw.failed = true;
    }
    return rw.failed ? copyback_t::not_done : result;
}

// Interrupts are dropped while the folder is rewritten; a termination stays recorded and
// is acted on once the rewrite is over.
void drop_interrupts() { platform::drop_interrupt(); }

class rewrite_signals_t {
public:
    rewrite_signals_t() : saved_hook_(platform::poll_hook()) {
        core_state.glob_flags |= IGN_SIGS;
        platform::set_poll_hook(drop_interrupts);
    }
    ~rewrite_signals_t() { platform::set_poll_hook(saved_hook_); }
    rewrite_signals_t(const rewrite_signals_t&) = delete;
    rewrite_signals_t& operator=(const rewrite_signals_t&) = delete;

private:
    platform::poll_hook_t saved_hook_;  // the hook the rewrite replaced
    flags_guard_t ign_sigs_{IGN_SIGS};
};

// After a failed walk the folder keeps the messages written whole and nothing of the one
// that failed: mail delivered after it then starts a message of its own instead of
// running on, unseen, inside a message cut short. The lost part is in the working copy.
void cut_after_whole_messages(platform::file_t& folder, std::int64_t end) {
    // Whatever the stream still holds may reach the file now; the cut takes it off again.
    (void)folder.close();
    platform::file_t again = platform::open_overwrite(core_state.mailfile);
    if (!again || std::fseek(again.get(), static_cast<long>(end), SEEK_SET) != 0) return;
    (void)platform::truncate_here(again.get());
    (void)again.close();
}

// The rewrite proper, with the folder locked and found unchanged. Result as copyback's.
copyback_t rewrite(locked_file_t& lock) {
    rewrite_t rw;
    rw.in_spool = in_spool();
    if (rw.in_spool) {
        rw.autodelete = is_set("autodelete");
        if (!rw.autodelete) rw.hold = is_set("hold");
        if (!rw.autodelete && !rw.hold) rw.mbox = open_mbox(&rw.mbox_path);
    }
    std::vector<char> buffer(WRITE_BUFFER);
    bool keep_before = core_state.keep_tempfile;
    rewrite_signals_t quiet;
    // From the first byte overwritten on, until the folder is whole again, the working
    // copy is the only complete text: whatever ends the program meanwhile keeps it.
    core_state.keep_tempfile = true;
    platform::file_t folder = platform::open_overwrite(core_state.mailfile);
    if (!folder) {
        int err = errno;
        core_state.keep_tempfile = keep_before;
        sys_error("WARNING: unable to reopen " + core_state.mailfile + " for update", err);
        (void)close_lock(rw.mbox);
        return copyback_t::not_done;
    }
    std::setvbuf(folder.get(), buffer.data(), _IOFBF, buffer.size());
    print("Updating \"" + core_state.mailfile + "\"");
    flush_output();
    rw.keepsave = is_set("keepsave");
    walk(rw, folder.get());
    if (rw.failed)
        folder_state.current_msg = 0;
    else if (rw.new_current == rw.kept)
        folder_state.current_msg = rw.kept - 1;
    else
        folder_state.current_msg = rw.new_current;
    // What is left of the old text goes.
    if (rw.failed) {
        cut_after_whole_messages(folder, rw.folder_end);
    } else if (platform::truncate_here(folder.get()) != 0 || folder.close() != 0) {
        report_folder_lost("WARNING: unable to close spool", errno);
        rw.failed = true;
    }
    if (rw.mbox && close_lock(rw.mbox) != 0) {
        if (!rw.failed) report_mbox_lost("WARNING: unable to close mbox", errno);
        rw.failed = true;
        rw.mbox_whole = false;
    }
    rw.mbox = locked_file_t();
    copyback_t result = finish(rw, lock);
    if (!rw.failed) core_state.keep_tempfile = false;
    return result;
}

}  // namespace

copyback_t copyback(const char* question, yes_no_t ask) {
    bool changed = false;
    for (;;) {
        if (!copyback_state.first_call && !changed) changed = folder_changed() != 0;
        if (changed && !take_changes(question, ask)) return copyback_t::not_done;
        changed = false;
        copyback_state.first_call = false;
        // A folder left damaged by a failed write-back needs writing even when the table
        // did not change since.
        if (!(core_state.glob_flags & DO_UPDATE) && !core_state.keep_tempfile)
            return copyback_t::written;
        if (core_state.glob_flags & READ_ONLY) {
            print("Unable to update " + core_state.mailfile + ": read only\n");
            return copyback_t::not_done;
        }
        if (folder_state.msg_cnt() == 0) return copyback_t::written;
        locked_file_t lock = lock_fopen(core_state.mailfile, "r+");
        if (!lock) {
            sys_error("WARNING: unable to lock " + core_state.mailfile + " -- update aborted");
            return copyback_t::not_done;
        }
        // Mail may have arrived before the lock was ours; it must be in the table first.
        if (folder_changed()) {
            changed = true;
            continue;
        }
        copyback_t result = rewrite(lock);
        // A termination that arrived during the rewrite is acted on now.
        platform::drop_interrupt();
        platform::poll();
        return result;
    }
}

int folder_changed() {
    bool spool = in_spool();
    auto spool_st = platform::file_status(core_state.spool_mailbox);
    int spool_err = errno;
    if (spool_st && spool_st->is_regular) {
        folder_state.spool_size = spool_st->size;
    } else if (spool) {
        if (!spool_st && spool_err == ENOENT) note_folder_lost(" is gone");
        if (spool_st) note_folder_lost(" is no longer a file");
        return 0;
    }
    if (core_state.mailfile.empty() || (core_state.glob_flags & IS_SENDING)) return 0;
    std::optional<platform::file_status_t> st = spool_st;
    if (!spool) {
        st = platform::file_status(core_state.mailfile);
        if (!st) {
            if (errno != ENOENT)
                sys_error("Unable to stat " + core_state.mailfile);
            else
                note_folder_lost(" is gone");
            return 0;
        }
        // A directory put in its place holds no mail to read.
        if (!st->is_regular) {
            note_folder_lost(" is no longer a file");
            return 0;
        }
    }
    // Another file of the same size in its place, or the file rewritten, is as much a
    // change as a new size.
    if (st->size == folder_state.folder_size && !folder_file_rewritten(*st)) return 0;
    folder_state.folder_size = st->size;
    return 1;
}

}  // namespace pelm
