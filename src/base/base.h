// The base every subsystem stands on: the fixed limits, the global state word and the
// state core owns, the one reporter, the services the layers above lend to those below
// (the poll point with its interrupt unwind, the orderly exit, paged output), and the
// vocabulary of command handlers. It holds no behaviour of its own beyond the reporter and
// the few services of the command language lent to every layer.
//   base/limits.h         fixed limits of the program
//   base/glob_flags.h     the global state word's bits and its scoped guard
//   base/msg_list_type.h  the message-list bit set
//   base/services         the calls that higher layers stand behind, installed by core
//   base/state.cc         core_state and the guard
//   base/report.cc        the one reporter for messages and system errors
//   base/commands.h       the command language for the layers below it: cmd_line, the seam
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/glob_flags.h"
#include "base/limits.h"
#include "base/msg_list_type.h"
#include "base/services.h"

namespace pelm {

// The options of the command line, cleared before they are read.
struct option_record_t {
    std::uint32_t flags = 0;         // verbose 0x0001, -U 0x0080, -U! 0x0100
    std::string init_file;           // -I
    std::string source_file;         // -F
    bool exit_after_source = false;  // -F!
    std::string folder;              // -f / -u
    std::string draft;               // -h
    std::string folder_flags;        // accumulates "-N " and "-r "
    std::string subject;             // -s
    std::string cc;                  // -c
    std::string bcc;                 // -b
    std::string hdrs_only;           // -H selection (":a" when -H alone); empty when not given
    bool hdrs_only_given = false;    // -H was given
    int init_level = 1;              // 1 library and user, 0 user only, -1 none
};

inline constexpr std::uint32_t OPT_VERBOSE = 0x0001;
inline constexpr std::uint32_t OPT_AUTOSEND = 0x0080;
inline constexpr std::uint32_t OPT_AUTOSEND_UNEDITED = 0x0100;

// The program's name and version, as the version command, $version and X-Mailer show it.
inline std::string version_text() { return "Pelmora (7.1.1 5/02/90 - PC Port 7.3)"; }

struct core_state_t {
    std::uint32_t glob_flags = 0;    // the global state word
    std::string prog_name;           // last component of argv[0]
    std::string mailfile;            // current folder, "" until one is chosen
    std::string spool_mailbox;       // the user's system mailbox
    std::string tempfile_name;       // the folder's working copy
    msg_list_t msg_list;             // the loop's list, cleared before each prompt
    option_record_t option_record;   // start-up options
    int debug = 0;                   // debug level, 0 is off
    std::string login_name;          // from the environment / UUPC files
    std::string spool_dir;           // system mailbox directory
    std::string lib_dir;             // the program's library directory
    std::string default_help_path;   // lib_dir + "/cmd_help"
    bool keep_tempfile = false;      // the working copy holds mail the folder lost: keep it
    bool exiting = false;            // cleanup runs: further signals are not acted on
    bool output_at_line_start = true;  // the last text printed ended its line
    std::string output_line;         // printed since the last newline: a prompt to redraw
};

extern core_state_t core_state;

// Reporter: all user messages go to standard output through here.
void print(std::string_view text);
void print_err(std::string_view text);  // standard error
void flush_output();
// The system-error reporter: text, ": ", the system's error text, newline. Uses errno as
// it is on entry; callers save errno right after the failing call.
void sys_error(std::string_view text);
void sys_error(std::string_view text, int err);

// A handler's words: argv[0] is the command name as typed; argc == argv.size().
using argv_t = std::vector<std::string>;
using command_handler = int (*)(int argc, argv_t& argv, msg_list_t* list);

}  // namespace pelm

// The modules of this subsystem, for other subsystems that include only this header.
#include "base/commands.h"
