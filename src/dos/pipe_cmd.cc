#include "dos/pipe_cmd.h"

#include <cerrno>
#include <span>
#include <string>

#include "base/base.h"
#include "dos/always_ignore.h"
#include "dos/shell_cmd.h"
#include "folder/folder.h"
#include "platform/dos_support.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "view/view.h"

namespace pelm {
namespace {

constexpr const char* DEFAULT_COMMAND = "/bin/sh";
constexpr const char* SCRIPT_START = "#!";
// Lines of the scratch copy are read in pieces of this size and joined again.
constexpr std::size_t SCRATCH_PIECE = 64 * 1024;

// The outside pager (the command) for the life of the sending: ended, and so run once on
// everything sent, however the sending ends.
class pager_session_t {
public:
    explicit pager_session_t(const std::string& command) { (void)do_pager(command, 1); }
    ~pager_session_t() { (void)do_pager(std::nullopt, 0); }
    pager_session_t(const pager_session_t&) = delete;
    pager_session_t& operator=(const pager_session_t&) = delete;
};

struct pipe_request_t {
    std::uint32_t flags = 0;                // copy flags
    std::optional<std::string> pattern;     // the copy pattern, when given
    std::string command;                    // the command line
};

// One whole line of f however long, bytes as they are; false at the end.
bool read_whole_line(std::FILE* f, std::string& line) {
    line.clear();
    std::string piece;
    while (platform::read_line(f, piece, SCRATCH_PIECE)) {
        line += piece;
        if (line.back() == '\n') break;
    }
    return !line.empty();
}

// -1 after the options' own message or help (*result set); else the index of the first
// word after them.
int read_options(const argv_t& argv, pipe_request_t& req, int* result) {
    std::size_t i = 1;
    for (; i < argv.size() && !argv[i].empty() && argv[i][0] == '-'; ++i) {
        if (argv[i] == "-?") {
            *result = cmd_help_for("pipe_msg");
            return -1;
        }
        if (argv[i] != "-p") continue;
        if (i + 1 >= argv.size()) {
            print("Specify a pattern with -p\n");
            *result = -1;
            return -1;
        }
        req.pattern = argv[++i];
    }
    return static_cast<int>(i);
}

int first_listed(const msg_list_t& list) {
    for (int i = 0; i < folder_state.msg_cnt(); ++i)
        if (list.test(static_cast<std::size_t>(i))) return i;
    return -1;
}

void send_messages(const pipe_request_t& req, const msg_list_t& list) {
    std::optional<copy_pattern_t> pattern =
        req.pattern ? parse_copy_pattern(*req.pattern) : std::nullopt;
    bool show_deleted = is_set("show_deleted");
    for (int i = 0; i < folder_state.msg_cnt(); ++i) {
        if (core_state.glob_flags & WAS_INTR) break;
        if (!list.test(static_cast<std::size_t>(i))) continue;
        set_current_msg(i);
        const message_t& m = folder_state.msg[i];
        if ((m.m_flags & DELETE) && !show_deleted) {
            print("Message " + std::to_string(i + 1) + " deleted; ");
            print("skipping it.\n");
            continue;
        }
        (void)mark_msg(i, 0, UNREAD);
        if (copy_msg_pattern(i, req.flags, pattern) == 0)
            print("No lines sent to " + req.command + "!\n");
    }
}

}  // namespace

int copy_msg_pattern(int n, std::uint32_t flags, const std::optional<copy_pattern_t>& pattern) {
    if (!pattern) return copy_msg(n, nullptr, flags);
    // The message is copied as usual into a scratch file; the pattern then picks the lines
    // that go on.
    platform::file_t scratch = platform::open_scratch_file();
    if (!scratch) {
        sys_error("pipe");
        return -1;
    }
    if (copy_msg(n, scratch.get(), flags) < 0) return -1;
    std::rewind(scratch.get());
    copy_pattern_filter_t filter(*pattern);
    int lines = 0;
    std::string line;
    while (read_whole_line(scratch.get(), line)) {
        if (!filter.take(line)) continue;
        if (do_pager(line, 0) == -1) return -1;
        ++lines;
    }
    return lines;
}

int pipe_cmd(int, argv_t& argv, msg_list_t* list) {
    pipe_request_t req;
    std::size_t first = 0;
    // Under any other name the dispatcher hands over a whole command line.
    if (argv[0] == "pipe" || argv[0] == "Pipe") {
        if (argv[0] == "Pipe") req.flags |= NO_HEADER;
        int result = 0;
        int at = read_options(argv, req, &result);
        if (at < 0) return result;
        first = static_cast<std::size_t>(at);
    }
    if (folder_state.msg_cnt() == 0) {
        print("No messages.\n");
        return -1;
    }
    std::span<const std::string> rest = std::span<const std::string>(argv).subspan(first);
    int used = get_msg_list(rest, list);
    if (used < 0) return -1;
    first += static_cast<std::size_t>(used);
    if (first >= argv.size()) {
        req.command = DEFAULT_COMMAND;
        req.flags |= NO_HEADER;
        if (!req.pattern) req.pattern = SCRIPT_START;
    } else {
        // The words are a command line for the interpreter: running them is the job.
        req.command = join_args(argv, first);
        if (req.command.empty()) {
            print("Must specify a legitimate command or shell.\n");
            return -1;
        }
    }
    int start = first_listed(*list);
    if (start >= 0) set_current_msg(start);
    req.flags |= outside_header_flags("pipe");
    {
        pager_session_t pager(req.command);
        core_state.glob_flags &= ~WAS_INTR;
        send_messages(req, *list);
    }
    return 0;
}

}  // namespace pelm
