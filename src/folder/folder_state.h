// The folder store's state: the message table and the working copy of the current folder.
// The folder store writes it; other subsystems read it and read message text only through
// msg_get, header_field and copy_msg.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/files.h"

namespace pelm {

// m_flags bits. The copy flags and the send flags use values from the same table, so that
// no two of them collide.
enum : std::uint32_t {
    PRINTED = 0x00000010,        // the message was printed
    DELETE = 0x00000080,         // deleted: dropped from the folder on update
    OLD = 0x00000100,            // it had a Status header when the folder was read
    UNREAD = 0x00000200,         // not yet read; every loaded message starts so
    UPDATE_STATUS = 0x00000400,  // the Status header must be rewritten
    PRESERVE = 0x00004000,       // kept in the folder (not moved to mbox) on update
    FORWARD = 0x00008000,        // the message was forwarded
    REPLIED = 0x00010000,        // the message was replied to
    SAVED = 0x00040000,          // the message was saved, written or copied
    // Copy flag: a separator of the loose form only goes out in the strict form.
    STRICT_FROM = 0x00200000,
};

// msg_limit when the variable lifts the limit: past any count a load can reach.
inline constexpr int NO_MSG_LIMIT = 1 << 30;

inline constexpr const char* NO_DATE = "0000000000XXX";

// One message of the table.
struct message_t {
    std::uint32_t m_flags = 0;        // state bits
    std::int64_t m_offset = 0;        // separator line's offset in the working copy
    std::int64_t m_size = 0;          // bytes up to the next separator or the end
    int m_lines = 0;                  // lines, the separator line included
    std::string m_date_recv = NO_DATE;  // date value of the separator line
    std::string m_date_sent = NO_DATE;  // date value of the Date: header
};

// The current folder's file as the table last matched it.
struct folder_file_t {
    bool known = false;          // recorded since the folder was opened
    std::uint64_t dev = 0;       // which file: device and inode
    std::uint64_t ino = 0;
    std::int64_t size = 0;       // its size then
    std::int64_t mtime_ns = 0;   // its modification time then
};

struct folder_state_t {
    std::vector<message_t> msg = std::vector<message_t>(1);  // the table, then the sentinel
    // The table's size, sentinel included, chosen from the msg_limit variable when a
    // folder is opened: MAXMSGS by default, NO_MSG_LIMIT when lifted.
    int msg_limit = MAXMSGS;
    int current_msg = -1;                    // index of the current message, -1 when empty
    platform::file_t tmpf;                   // the working copy (or the folder, read-only)
    int last_msg_cnt = 0;                    // messages the user has been told about
    std::string prev_folder;                 // the folder before the current one ("#")
    std::int64_t folder_size = 0;            // the current folder's size, as last looked at
    std::int64_t spool_size = 0;             // the system mailbox's size, as last looked at
    std::int64_t known_spool_size = -1;      // its size when last reported; -1 not yet known
    folder_file_t folder_file;               // the folder's file when the table matched it
    // The reading of the current folder: the separator rule, or the loose reading of a
    // file that rule refuses (folder/loose.h), which its new mail and reloads keep.
    bool loose = false;
    std::string preamble;  // what the loose reading passed over before the first message
    int loose_loaded = -1;  // messages the last load read loosely, -1 after a strict load
    // The text of message n as the reader sees it (none: as stored), for copies with
    // DECODED; set at start-up by the layer that knows how a message is shown.
    std::optional<std::string> (*shown_source)(int n) = nullptr;

    // Records in use: the table without its sentinel, so the two never disagree.
    int msg_cnt() const { return static_cast<int>(msg.size()) - 1; }
};

extern folder_state_t folder_state;

// Empties the table before a folder is loaded: every date released, no records, the
// sentinel at the start of the folder, and no reading chosen yet.
void clear_msg_table();

// Reads the msg_limit variable into folder_state.msg_limit: a number above MAXMSGS is the
// table's size, 0 lifts the limit, anything else (unset, smaller, text) is MAXMSGS. Called
// when a folder is opened; its new mail, merges and updates keep the choice.
void choose_msg_limit();
// The table's size for a value of msg_limit (none: unset).
int msg_limit_for(const std::optional<std::string>& value);

// Widens the message lists made from now on to cover the table as it now stands.
void widen_msg_lists();

// Makes message index n the current message (-1: none). Other subsystems move the
// current message only through here.
void set_current_msg(int n);

// Sets the bits set and then clears the bits clear in message n's m_flags; true when
// m_flags changed. Other subsystems change a record only through here or mark_msg.
bool set_msg_flags(int n, std::uint32_t set, std::uint32_t clear = 0);
// set_msg_flags, and when m_flags changed the folder must be written back: sets DO_UPDATE.
bool mark_msg(int n, std::uint32_t set, std::uint32_t clear = 0);

// Puts the records of positions first .. first + order.size() - 1 in a new order: position
// first + k receives the record that was at index order[k], order being a permutation of
// those positions (for sort). The sentinel and the other records stay.
void reorder_msgs(int first, const std::vector<int>& order);

// Creates the working copy dir + "\\m_<n>.tmp" exclusively, n counting up from first
// while the name is taken; sets tempfile_name and the folder's tmpf. False (errno set)
// when a name cannot be created for another reason.
bool create_working_copy_in(const std::string& dir, int first);

// Records st as the current folder's file, as the table now matches it.
void note_folder_file(const platform::file_status_t& st);
// Whether st is no longer the file the table was read from: another file in its place,
// or that file changed without growing (rewritten, or shortened). Growth alone is new
// mail. False while nothing is recorded.
bool folder_file_rewritten(const platform::file_status_t& st);

}  // namespace pelm
