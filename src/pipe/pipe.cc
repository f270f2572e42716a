#include "pipe/pipe.h"

#include <cerrno>

#include "base/base.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "settings/settings.h"

namespace pelm {

dos_state_t dos_state;

namespace {

// Removes the slot's temp file; true when that worked (or there was none).
bool remove_temp(pipe_slot& s) {
    if (s.temp_path.empty()) return true;
    bool removed = platform::remove_file(s.temp_path) == 0;
    s.temp_path.clear();
    return removed;
}

void drop_temp(pipe_slot& s) {
    if (s.stream) (void)s.stream.close();
    (void)remove_temp(s);
}

// A slot whose command is running still owns its temp file: it is not free, and a way
// out in the middle of the run (a termination request at the wait) still removes the file.
pipe_slot* free_slot() {
    for (pipe_slot& s : dos_state.pipe_table)
        if (!s.stream && s.temp_path.empty()) return &s;
    errno = EMFILE;
    return nullptr;
}

pipe_slot* slot_of(std::FILE* stream) {
    if (!stream) return nullptr;
    for (pipe_slot& s : dos_state.pipe_table)
        if (s.stream && s.stream.get() == stream) return &s;
    return nullptr;
}

// The temp file's template: tmpdir, else home, else the temporary directory, then
// "/p_XXXXXX.tmp".
std::string temp_template() {
    std::string dir = platform::temp_dir();
    if (auto v = get_var("tmpdir"); v && !v->empty())
        dir = *v;
    else if (auto h = get_var("home"); h && !h->empty())
        dir = *h;
    return dir + "/p_XXXXXX.tmp";
}

constexpr int TEMP_SUFFIX_LEN = 4;  // ".tmp"

// The path goes to the shell in its host form and quoted, so that a directory with blanks
// or shell characters in its name still names the file.
std::string redirected(std::string_view command, const char* redirection,
                       const std::string& path) {
    std::string text(command);
    text += redirection;
    text += platform::sh_host_path(path);
    return text;
}

int run_reporting(const std::string& text) {
    int status = system(text);
    if (status < 0) print_err("WARNING: system(" + text + ") failed\n");
    return status;
}

std::FILE* open_write_pipe(std::string_view command, std::vector<std::string> argv = {}) {
    pipe_slot* slot = free_slot();
    if (!slot) return nullptr;
    std::string path = temp_template();
    platform::file_t file = platform::make_temp(path, TEMP_SUFFIX_LEN, "w");
    if (!file) return nullptr;
    slot->command = std::string(command);
    slot->argv = std::move(argv);
    slot->temp_path = path;
    slot->mode = "w";
    slot->stream = std::move(file);
    return slot->stream.get();
}

// Empties a slot of the table on every way out of the scope that holds it, unwinding
// included; its temp file goes with it unless the slot was handed out.
struct slot_release_t {
    pipe_slot* slot;
    ~slot_release_t() {
        if (!slot) return;
        int err = errno;  // the caller reports the failure that brought it here
        *slot = pipe_slot{};
        errno = err;
    }
};

// The slot is taken before the command runs, so a refused pipe never runs its command.
std::FILE* open_read_pipe(std::string_view command) {
    pipe_slot* slot = free_slot();
    if (!slot) return nullptr;
    std::string path = temp_template();
    {
        platform::file_t empty = platform::make_temp(path, TEMP_SUFFIX_LEN, "w");
        if (!empty) return nullptr;
        slot->temp_path = path;
        if (empty.close() != 0) {
            int err = errno;
            *slot = pipe_slot{};
            errno = err;
            return nullptr;
        }
    }
    slot_release_t release{slot};
    std::string text = redirected(command, " >", path);
    if (run_reporting(text) < 0) return nullptr;
    platform::file_t file = platform::open_stream(path, "r");
    if (!file) return nullptr;
    slot->command = std::move(text);
    slot->mode = "r";
    slot->stream = std::move(file);
    release.slot = nullptr;
    return slot->stream.get();
}

}  // namespace

pipe_slot& pipe_slot::operator=(pipe_slot&& o) noexcept {
    if (this != &o) {
        drop_temp(*this);
        command = std::move(o.command);
        argv = std::move(o.argv);
        temp_path = std::move(o.temp_path);
        mode = std::move(o.mode);
        stream = std::move(o.stream);
    }
    return *this;
}

pipe_slot::~pipe_slot() { drop_temp(*this); }

int system(const std::string& text) { return platform::run_shell(text); }

std::FILE* open_program_pipe(std::vector<std::string> argv) {
    if (argv.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    std::string name = argv[0];
    return open_write_pipe(name, std::move(argv));
}

std::FILE* open_pipe(std::string_view command, std::string_view mode) {
    if (mode == "w") return open_write_pipe(command);
    if (mode == "r") return open_read_pipe(command);
    errno = EINVAL;
    return nullptr;
}

int close_pipe(std::FILE* stream, int* command_status) {
    pipe_slot* slot = slot_of(stream);
    if (!slot) return -1;
    if (command_status) *command_status = -1;
    // The slot keeps the temp file while the command runs (see free_slot).
    slot_release_t release{slot};
    pipe_slot& s = *slot;
    if (s.mode == "w") {
        if (s.stream.close() != 0) {
            // The text is incomplete: running the command on it could send half a letter.
            int err = errno;
            (void)remove_temp(s);
            errno = err;
            return -1;
        }
        int status;
        if (s.argv.empty()) {
            status = run_reporting(redirected(s.command, " <", s.temp_path));
        } else {
            status = platform::run_program(s.argv, s.temp_path);
            if (status < 0) print_err("WARNING: cannot run " + s.command + "\n");
        }
        if (command_status) *command_status = status;
        bool removed = remove_temp(s);
        return status >= 0 && removed ? 0 : 1;
    }
    bool closed = s.stream.close() == 0;
    bool removed = remove_temp(s);
    return closed && removed ? 0 : -1;
}

int discard_pipe(std::FILE* stream) {
    pipe_slot* slot = slot_of(stream);
    if (!slot) return -1;
    drop_temp(*slot);
    *slot = pipe_slot{};
    return 0;
}

void discard_all_pipes() {
    for (pipe_slot& s : dos_state.pipe_table) s = pipe_slot{};
}

pipe_t::~pipe_t() {
    if (stream_) discard_pipe(stream_);
}

pipe_t& pipe_t::operator=(pipe_t&& o) noexcept {
    if (this != &o) {
        if (stream_) discard_pipe(stream_);
        stream_ = o.stream_;
        o.stream_ = nullptr;
    }
    return *this;
}

int pipe_t::close(int* command_status) {
    if (!stream_) return -1;
    std::FILE* s = stream_;
    stream_ = nullptr;
    return close_pipe(s, command_status);
}

}  // namespace pelm
