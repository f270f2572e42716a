// Start-up and control: the global state word, the command loop, the command-line options,
// the user's environment, interrupts and the orderly exit.
//   core/limits.h      fixed limits of the program
//   core/glob_flags.h  the global state word's bits and its scoped guard
//   core/state.cc      core_state and the guard
//   core/report.cc     the one reporter for messages and system errors
//   core/startup.cc    the start-up sequence, main_loop, cmd_line, set_cwd, version
//   core/options.cc    expand_long_option, preparse_options, parse_options
//   core/interrupt.cc  catch_signal, the interrupt unwind, cleanup
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/cmd.h"
#include "base/glob_flags.h"
#include "base/limits.h"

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

// Runs one command line as if typed. DO_PIPE and IS_PIPE are saved, cleared and restored.
// Returns the command's result, or -1 when the line gave no words.
int cmd_line(const std::string& line, msg_list_t* list = nullptr);
// Reads the working directory into variable cwd; reports and unsets it on failure.
void set_cwd();

// The orderly exit: console restored, letter saved, working copy closed and removed.
[[noreturn]] void cleanup(int status);

// Thrown at poll points when an interrupt abandons the running command; caught by
// exec_argv (the command returns -1) and by main_loop (next cycle).
struct interrupt_unwind_t {
    int sig;
};
// Poll point: acts on a recorded signal (prints it and throws interrupt_unwind_t, or ends
// the program on termination). Returns when nothing is pending or it is ignored.
void check_signals();

// The version text, and the version command (prints it; result -1).
std::string version_text();
int version_cmd(int argc, argv_t& argv, msg_list_t* list);

// The poll hook of long listings and waits: a recorded interrupt only sets WAS_INTR (the
// operation stops at its next poll); a termination still ends the program.
void note_interrupt();
// Installs note_interrupt (and the signal layer's note mode) for its lifetime, clearing
// WAS_INTR on the way in; puts the earlier hook and mode back on the way out.
class interrupt_note_guard_t {
public:
    interrupt_note_guard_t();
    ~interrupt_note_guard_t();
    interrupt_note_guard_t(const interrupt_note_guard_t&) = delete;
    interrupt_note_guard_t& operator=(const interrupt_note_guard_t&) = delete;

private:
    void (*saved_hook_)();
    bool saved_note_;
};

// The program's name as invoked: the text after the last slash of argv0, else after the
// last backslash, else argv0 whole (C:\BIN\MAIL.EXE gives MAIL.EXE).
std::string prog_name_of(std::string_view argv0);
// The words of the mail command that sends the letter the command line asks for: "mail",
// -v, -s subject, -c and -b lists (cleaned by fix_up_addr), -u, -U, -E unless -U, -h
// draft, then the addresses words[first_address..] joined with blanks and cleaned, as one
// word (none when there are no addresses).
argv_t sending_words(const option_record_t& opt, const std::vector<std::string>& words,
                     std::size_t first_address);
// Creates the working copy dir + "\\m_<n>.tmp" exclusively, n counting up from first
// while the name is taken; sets tempfile_name and the folder's tmpf. False (errno set)
// when a name cannot be created for another reason.
bool create_working_copy_in(const std::string& dir, int first);

// Start-up: runs the whole sequence and never returns.
[[noreturn]] void pelm_main(int argc, char** argv);
[[noreturn]] void main_loop();

}  // namespace pelm

// The modules of this subsystem, for other subsystems that include only this header.
#include "core/environment.h"
#include "core/options.h"
