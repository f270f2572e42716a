// Pipes to and from outside programs, emulated with temporary files: a write pipe collects
// the text and runs its command on it when closed; a read pipe runs its command at once
// and hands out what it printed. Owns the table of open pipes and their temp files.
// Commands run through system (/bin/sh -c); the temp path in a command text is quoted.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/limits.h"
#include "platform/files.h"

namespace pelm {

// One open pipe. An empty slot has no stream. A slot that still holds a pipe when it goes
// (the program ends in mid-command) removes the temp file; the command never runs.
struct pipe_slot {
    std::string command;      // write: as given; read: the whole text run, redirection too
    std::vector<std::string> argv;  // a write pipe to a program run without the shell
    std::string temp_path;    // the temporary file, a program path
    std::string mode;         // "w" or "r"
    platform::file_t stream;  // the stream handed to the caller

    pipe_slot() = default;
    pipe_slot(pipe_slot&& o) noexcept = default;
    pipe_slot& operator=(pipe_slot&& o) noexcept;
    ~pipe_slot();
};

struct dos_state_t {
    std::array<pipe_slot, MAXPIPES> pipe_table;  // the open pipes
};
extern dos_state_t dos_state;

// The command interpreter: runs text with /bin/sh -c and returns its exit status, or a
// negative value when the interpreter could not be started.
int system(const std::string& text);

// Opens a pipe on command: mode "w" collects what is written until close_pipe runs the
// command on it; mode "r" runs the command now and returns a stream on its output. Null
// (errno set where a system call failed) when the mode is neither, all MAXPIPES slots are
// in use, no temp file could be made, or the interpreter could not be started ("WARNING:
// system(%s) failed\n" on standard error). The table owns the stream: finish it only with
// close_pipe or discard_pipe.
std::FILE* open_pipe(std::string_view command, std::string_view mode);
// A write pipe to the program argv[0] with the other words as its arguments, run without
// the command interpreter, so no word is ever read by a shell: for texts from outside,
// such as addresses. Closed like any write pipe ("WARNING: cannot run %s\n" on standard
// error when the program cannot be started).
std::FILE* open_program_pipe(std::vector<std::string> argv);

// Finishes a pipe of the table: a write pipe's stream is closed and its command runs with
// the file as standard input (*command_status, when given, gets system's result; -1 when
// the command was not run). The temp file is always removed. -1 when stream is no open pipe
// of the table (it stays open) or when closing the stream failed (the command is then not
// run); otherwise 0 when the command could be started and the file removed, else 1.
[[nodiscard]] int close_pipe(std::FILE* stream, int* command_status = nullptr);

// Abandons a pipe of the table without running anything: closes its stream and removes
// its temp file. -1 when stream is no open pipe of the table.
int discard_pipe(std::FILE* stream);

// Abandons every pipe of the table, running ones included: nothing more runs and no temp
// file is left. For the way out of the program.
void discard_all_pipes();

// The owner of one open pipe: close() finishes it with close_pipe; a pipe still open when
// the owner goes (an interrupt unwinding the command) is discarded, never run.
class pipe_t {
public:
    pipe_t() = default;
    explicit pipe_t(std::FILE* stream) : stream_(stream) {}
    ~pipe_t();
    pipe_t(pipe_t&& o) noexcept : stream_(o.stream_) { o.stream_ = nullptr; }
    pipe_t& operator=(pipe_t&& o) noexcept;
    pipe_t(const pipe_t&) = delete;
    pipe_t& operator=(const pipe_t&) = delete;
    std::FILE* get() const { return stream_; }
    explicit operator bool() const { return stream_ != nullptr; }
    // close_pipe on the stream; -1 when there is none.
    [[nodiscard]] int close(int* command_status = nullptr);

private:
    std::FILE* stream_ = nullptr;
};

}  // namespace pelm
