#include "folder/new_mail.h"

#include <cstdint>
#include <string>
#include <utility>

#include "base/limits.h"
#include "folder/copyback.h"
#include "folder/file_open.h"
#include "folder/folder_state.h"
#include "folder/load.h"
#include "folder/status_line.h"
#include "folder/summary.h"
#include "platform/platform.h"
#include "settings/paths.h"
#include "settings/settings.h"

namespace pelm {

namespace {

// A notice stops listing summaries before it would reach this length.
constexpr std::size_t NOTICE_LIMIT = 507;
// What hdr_line puts before the part a notice shows (the number and the state).
constexpr std::size_t SUMMARY_SKIP = 9;

bool in_spool() { return is_spool_mailbox(core_state.mailfile); }

bool quiet_about_new_mail() {
    auto quiet = get_var("quiet");
    if (!quiet) return false;
    std::size_t i = 0;
    while (i <= quiet->size()) {
        std::size_t e = quiet->find_first_of(" \t,", i);
        if (e == std::string::npos) e = quiet->size();
        std::string word = quiet->substr(i, e - i);
        for (char& c : word)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (word == "newmail") return true;
        i = e + 1;
    }
    return false;
}

// The messages read before may be nowhere else now (whoever changed the folder may have
// dropped them): the old working copy stays, under its name, and a new one takes its
// place. False (reported) when no new one can be made; the old one is then still in use.
bool keep_working_copy() {
    folder_state_t& fs = folder_state;
    const std::string old = core_state.tempfile_name;
    std::size_t cut = old.find_last_of("\\/");
    std::string dir = cut == std::string::npos ? "." : old.substr(0, cut);
    platform::file_t was = std::move(fs.tmpf);
    if (!create_working_copy_in(dir, platform::process_id())) {
        sys_error("Unable to make a new working copy in " + dir);
        fs.tmpf = std::move(was);
        return false;
    }
    print("\"" + core_state.mailfile + "\" was changed: the mail read before is kept in " +
          old + "\n");
    return true;
}

// Empties the table and gives it a fresh working copy, so that the folder is read again
// from its start. False (reported) when that cannot be done; the table is then untouched.
bool start_over() {
    folder_state_t& fs = folder_state;
    if (!(core_state.glob_flags & READ_ONLY)) {
        if (fs.msg_cnt() > 0) {
            if (!keep_working_copy()) return false;
        } else {
            reopen_empty(fs.tmpf, core_state.tempfile_name);
            if (!fs.tmpf) {
                sys_error("error truncating " + core_state.tempfile_name);
                return false;
            }
        }
    }
    clear_msg_table();
    fs.current_msg = -1;
    return true;
}

}  // namespace

new_mail_t read_new_mail(int from_update) {
    folder_state_t& fs = folder_state;
    // The table and the working copy change together or not at all.
    flags_guard_t keep_flags(IGN_SIGS);
    core_state.glob_flags |= IGN_SIGS;
    int cnt = fs.msg_cnt();
    std::int64_t read_up_to = fs.msg[cnt].m_offset;
    bool spool = in_spool();
    bool restarted = false;
    auto st = platform::file_status(core_state.mailfile);
    // Any folder that is now shorter than what the table read, another file in its place,
    // or the file rewritten was changed by someone else; for the system mailbox its size
    // as last reported tells that too.
    if (fs.folder_size < read_up_to || (spool && fs.spool_size < fs.known_spool_size) ||
        (st && folder_file_rewritten(*st))) {
        print("Someone changed \"" + core_state.mailfile + "\"!  ");
        if (from_update) return new_mail_t::changed;
        if (core_state.keep_tempfile) {
            // The working copy holds mail that is nowhere else: it must not be emptied.
            print("Not reinitializing: " + core_state.tempfile_name +
                  " holds mail not written back.\n");
            // Measured from what the table read, the folder stays changed for every later
            // check, so that the write-back asks before writing over it.
            fs.folder_size = read_up_to;
            return new_mail_t::changed;
        }
        print("Reinitializing...\n");
        if (!start_over()) {
            fs.folder_size = read_up_to;
            return new_mail_t::unreadable;
        }
        cnt = 0;
        read_up_to = 0;
        restarted = true;
    } else if (fs.folder_size == read_up_to) {
        // An earlier read may have gone past the size looked at then: nothing is new, and
        // a read that finds no message would count as failed.
        return new_mail_t::nothing;
    } else if ((core_state.glob_flags & READ_ONLY) && cnt >= fs.msg_limit - LOAD_APPEND - 1) {
        // A load capped at the table's size went read-only and said that not everything
        // was loaded; the full table takes no more, and nothing is ever written back.
        return new_mail_t::nothing;
    }
    if (load_folder(core_state.mailfile, LOAD_APPEND) != load_t::loaded) {
        print("Can't load new mail: \"" + core_state.mailfile + "\" may be corrupted!\n");
        core_state.glob_flags |= DO_UPDATE;
        fs.msg.resize(static_cast<std::size_t>(cnt) + 1);
        fs.msg[cnt].m_offset = read_up_to;
        fs.folder_size = read_up_to;
        if (fs.current_msg >= fs.msg_cnt()) fs.current_msg = fs.msg_cnt() > 0 ? 0 : -1;
        return new_mail_t::unreadable;
    }
    if (cnt == 0 && (core_state.glob_flags & READ_ONLY)) {
        // Read-only, the records point into the folder itself, which may be a new file.
        platform::file_t folder = platform::open_stream(core_state.mailfile, "r");
        if (folder)
            fs.tmpf = std::move(folder);
        else
            sys_error(core_state.mailfile);
    }
    // What was read is what the next change is measured from.
    fs.folder_size = fs.msg[fs.msg_cnt()].m_offset;
    if (fs.current_msg < 0 && fs.msg_cnt() > 0) fs.current_msg = 0;
    // The system mailbox is news only when it differs from its size as last reported;
    // another folder whenever messages were added to the table; a new start always.
    if (!restarted && (spool ? fs.spool_size == fs.known_spool_size : fs.msg_cnt() == cnt))
        return new_mail_t::nothing;
    if (from_update && spool) fs.known_spool_size = fs.spool_size;
    if (fs.msg_cnt() < fs.last_msg_cnt)
        core_state.glob_flags &= ~NEW_MAIL;
    else
        core_state.glob_flags |= NEW_MAIL;
    return new_mail_t::messages;
}

int get_new_mail(int from_update) {
    switch (read_new_mail(from_update)) {
        case new_mail_t::nothing:
            return 0;
        case new_mail_t::unreadable:
            return from_update;
        default:
            return 1;
    }
}

int show_new_mail() {
    folder_state_t& fs = folder_state;
    bool quiet = quiet_about_new_mail();
    if (fs.msg_cnt() == fs.last_msg_cnt) return 1;
    if (fs.msg_cnt() < fs.last_msg_cnt) {
        fs.last_msg_cnt = fs.msg_cnt();
        status_line(0);
        return 0;
    }
    if (!quiet) {
        std::string notice = "New mail ";
        if (fs.msg_cnt() - fs.last_msg_cnt == 1)
            notice += "(#" + std::to_string(fs.msg_cnt()) + ") ";
        else
            notice += "(#" + std::to_string(fs.last_msg_cnt + 1) + " thru #" +
                      std::to_string(fs.msg_cnt()) + ")\n";
        for (int i = fs.last_msg_cnt; i < fs.msg_cnt(); ++i) {
            std::string summary = hdr_line(i);
            std::string line =
                " " + (summary.size() > SUMMARY_SKIP ? summary.substr(SUMMARY_SKIP) : "") + "\n";
            if (notice.size() + line.size() >= NOTICE_LIMIT) {
                notice += "...\n";
                break;
            }
            notice += line;
        }
        print(notice);
    }
    fs.last_msg_cnt = fs.msg_cnt();
    return 1;
}

int check_new_mail() {
    folder_state_t& fs = folder_state;
    int changed = folder_changed();
    if (changed) {
        if (get_new_mail(0) == 1 && show_new_mail() == 0) return 0;
    } else {
        core_state.glob_flags &= ~NEW_MAIL;
    }
    int result = changed;
    if (fs.known_spool_size >= 0 && !in_spool() && fs.spool_size > fs.known_spool_size) {
        print("You have new mail in your system mailbox.\n");
        result = -1;
    }
    fs.known_spool_size = fs.spool_size;
    return result;
}

}  // namespace pelm
