// The one letter being composed: its header buffers, send flags and letter file, from the
// mail command until the letter is sent, discarded or kept as a dead letter. Owned by the
// composer; the header, delivery and escape modules read and change it through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/signals.h"

namespace pelm {

// Send flags: values from the same table as m_flags and the copy flags. FORWARD
// (0x8000) is the message flag of folder/folder_state.h.
inline constexpr std::uint32_t VERBOSE = 0x0001;     // report "Sending letter ... "
inline constexpr std::uint32_t INCLUDE = 0x0002;     // include messages indented, no headers
inline constexpr std::uint32_t INCLUDE_H = 0x0004;   // include them indented with headers
inline constexpr std::uint32_t EDIT = 0x0008;        // start the editor before reading lines
inline constexpr std::uint32_t SIGN = 0x0010;        // append the signature when sending
inline constexpr std::uint32_t DO_FORTUNE = 0x0020;  // append a fortune when sending
inline constexpr std::uint32_t EDIT_HDRS = 0x0040;   // headers edited inside the letter file
inline constexpr std::uint32_t SEND_NOW = 0x0080;    // send without interactive editing
// The second word of send flags.
inline constexpr std::uint32_t ASK_SUBJECT = 0x0002;  // ask for the subject even when empty

// Header buffers hold at most this many characters (a 512-byte buffer with its end).
inline constexpr std::size_t HEADER_BUF = 511;
inline constexpr std::size_t IN_REPLY_TO_BUF = 255;

struct send_state_t {
    std::string to_list;                     // To: recipients, comma-separated
    std::string cc_list;                     // Cc: recipients
    std::string bcc_list;                    // Bcc: recipients
    std::string subject_buf;                 // the subject
    std::string in_reply_to_buf;             // In-Reply-To: value, empty when none
    std::string references_buf;              // References: value (set with in_reply_to_buf)
    std::uint32_t send_flags = 0;            // VERBOSE ... FORWARD
    std::uint32_t send_flags2 = 0;           // ASK_SUBJECT
    std::string letter_file;                 // the letter file's path, "" when none
    platform::file_t letter_fp;              // the letter file, read and write
    std::optional<std::string> headers_file;  // -h: its text becomes the header block
    std::optional<std::string> draft_file;    // -H: copied into the letter
    int interrupt_count = 0;                 // interrupts since the last line was read
    bool handlers_saved = false;             // saved_hook holds the hook to put back
    platform::poll_hook_t saved_hook = nullptr;  // the poll hook before the letter's own
};
extern send_state_t send_state;


// Cuts text to at most max characters (a header buffer's room). Never for a recipient
// list: those are kept whole and refused whole (see take_typed_list, alias_to_address).
void limit_text(std::string* text, std::size_t max = HEADER_BUF);

// Whether a line read with the line editor may have lost its end at the editor's limit.
bool filled_line(std::string_view line);

// A recipient list typed on one line, cleaned with fix_up_addr, replaces *list. A line
// that filled the line editor's room may end inside an address: it is refused with
// "address length too long.\n" and *list stays. False when refused.
bool take_typed_list(std::string* list, std::string typed);


// The directory of the letter file: variable tmpdir, else home, else TMPDIR or /tmp.
std::string letter_dir();

// Creates the letter file in dir, private to the user and never through a name someone
// planted: "dir/ed_pelm.tmp", or a unique "dir/ed_XXXXXX.tmp" when that name is taken.
// Sets letter_file and letter_fp; false (errno set) when it cannot be created.
bool create_letter_file(const std::string& dir);

// Reopens letter_file for reading and writing ("r+"); false (errno set) on failure.
bool reopen_letter();

// The letter's interrupt handling, installed while a letter is composed: the first
// interrupt warns and returns to the composing loop, the second kills the letter.
void install_letter_handlers();
void restore_letter_handlers();

// Thrown by the letter's handler to return to the composing loop's restart point.
struct letter_restart_t {};

}  // namespace pelm
