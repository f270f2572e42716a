// The global state word: one 32-bit set of independent bits that every subsystem reads
// and changes. Owned by core; the scoped guard puts a saved word or bit back on every exit.
#pragma once

#include <cstdint>

namespace pelm {

enum : std::uint32_t {
    DO_UPDATE = 0x00000001,   // the folder changed and must be written back
    REV_VIDEO = 0x00000002,   // reverse video wanted (never set)
    CONT_PRNT = 0x00000004,   // display continues on the same screen
    DO_SHELL = 0x00000008,    // the interactive shell is (or will be) running
    DO_PIPE = 0x00000010,     // the running command feeds a pipe: leave a list, show nothing
    IS_PIPE = 0x00000020,     // the running command's list comes from a pipe
    IGN_SIGS = 0x00000040,    // interrupts are ignored
    IGN_BANG = 0x00000080,    // "!" is not a history character
    ECHO_FLAG = 0x00000100,   // console echo mode of the line editor
    IS_GETTING = 0x00000200,  // a letter is being composed
    PRE_CURSES = 0x00000400,  // iscurses reads true before screen mode (never set)
    READ_ONLY = 0x00000800,   // the current folder is read-only
    REDIRECT = 0x00001000,    // standard input is not a terminal
    WAS_INTR = 0x00002000,    // an interrupt arrived during a long operation
    WARNING = 0x00004000,     // variable warning is set
    NEW_MAIL = 0x00008000,    // new mail arrived in the current folder
    CNTD_CMD = 0x00010000,    // a command's own question is on the screen
    IS_SENDING = 0x00020000,  // started to send a letter
    MIL_TIME = 0x00080000,    // variable mil_time is set
    DATE_RECV = 0x00100000,   // variable date_received is set
    IN_MACRO = 0x00200000,    // a key-map macro is being expanded
    LINE_MACRO = 0x00400000,  // a line-mode macro is being expanded
    QUOTE_MACRO = 0x00800000, // the next macro character is taken literally
};

// Restores glob_flags (or only the given bits of it) when it goes out of scope.
class flags_guard_t {
public:
    explicit flags_guard_t(std::uint32_t bits = 0xffffffffu);
    ~flags_guard_t();
    flags_guard_t(const flags_guard_t&) = delete;
    flags_guard_t& operator=(const flags_guard_t&) = delete;

private:
    std::uint32_t bits_;
    std::uint32_t saved_;
};

}  // namespace pelm
