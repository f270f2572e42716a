#include "folder/folder_cmd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "base/base.h"
#include "folder/copyback.h"
#include "folder/file_open.h"
#include "folder/folder_state.h"
#include "folder/load.h"
#include "folder/lock.h"
#include "folder/loose.h"
#include "folder/msg_access.h"
#include "folder/status_line.h"
#include "platform/platform.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

std::string mbox_name() {
    auto v = get_var("mbox");
    return v && !v->empty() ? *v : "~/mbox";
}

// "#" is the previous folder and "&" the mbox; other names are taken as typed.
std::optional<std::string> special_folder_name(const std::string& name) {
    if (name == "#") {
        if (folder_state.prev_folder.empty()) {
            print("No previous folder\n");
            return std::nullopt;
        }
        return folder_state.prev_folder;
    }
    if (name == "&") return mbox_name();
    return name;
}

// An existing file's expanded path, or none after "%s: %s" or "%s: is a directory".
std::optional<std::string> existing_file(const std::string& name) {
    path_result_t p = getpath(name, path_need_t::must_exist);
    if (p.kind == path_kind_t::error) {
        print(name + ": " + p.path + "\n");
        return std::nullopt;
    }
    if (p.kind == path_kind_t::directory) {
        print(p.path + ": is a directory\n");
        return std::nullopt;
    }
    return p.path;
}

std::optional<std::string> made_absolute(const std::string& path) {
    if (is_absolute(path)) return path;
    auto cwd = platform::current_directory();
    if (!cwd || cwd->size() > MAXLINELEN) {
        if (cwd) errno = ERANGE;
        sys_error("getcwd");
        return std::nullopt;
    }
    return *cwd + "/" + path;
}

// The command's own words refuse it inside a pipeline and while only sending.
bool refused(const std::string& name, const char* sending_words) {
    if (core_state.glob_flags & IS_PIPE) {
        print("You can't pipe to the " + name + " command.\n");
        return true;
    }
    if (core_state.glob_flags & IS_SENDING) {
        print("You can't use the " + name + " command " + sending_words + " sending.\n");
        return true;
    }
    return false;
}

void run_headers_from(int n, msg_list_t* list) {
    cmd_line("headers " + std::to_string(n + 1), list);
}

// Opening the system mailbox sorts it as the variable sort says.
void sort_new_folder() {
    auto how = get_var("sort");
    if (!how) return;
    auto vec = mk_argv("sort " + *how, true);
    if (!vec || vec->argc < 1) return;
    // Sorting sits above the store: its handler comes from the command tables.
    if (command_handler sort = command_seam.find_command("sort"))
        sort(vec->argc, vec->words, nullptr);
}

// What the folder command's options and name decided.
struct folder_request_t {
    bool updating = false;
    bool no_headers = false;
    bool read_only = false;
    std::string path;
    std::int64_t size = 0;  // the file's size when it was looked at
};

// The options; false when the help was shown instead (its result in *help).
bool read_folder_options(const argv_t& argv, std::size_t* next, folder_request_t& req,
                         int* help) {
    std::uint32_t& flags = core_state.glob_flags;
    std::size_t i = 1;
    for (; i < argv.size() && (argv[i][0] == '-' || argv[i][0] == '!'); ++i) {
        const std::string& w = argv[i];
        if (w == "-N")
            req.no_headers = true;
        else if (w == "-n" && !req.updating)
            flags &= ~DO_UPDATE;
        else if (w == "-r")
            req.read_only = true;
        else if (w == "!")
            flags = req.updating ? flags | DO_UPDATE : flags & ~DO_UPDATE;
        else {
            *help = cmd_help_for("folder");
            return false;
        }
    }
    *next = i;
    return true;
}

// The new folder's absolute path, readable, and whether it must be read-only.
bool choose_new_folder(const std::string& name, folder_request_t& req) {
    auto path = existing_file(name);
    if (!path) return false;
    path = made_absolute(*path);
    if (!path) return false;
    auto st = platform::file_status(*path);
    if (!st || platform::file_access_host(*path, platform::ACCESS_READ) != 0) {
        sys_error("Unable to read " + *path);
        return false;
    }
    // Refused before the current folder is written back: it could never be loaded.
    if (!st->is_regular) {
        sys_error("Unable to read " + *path, platform::NOT_REGULAR_ERROR);
        return false;
    }
    if (platform::file_access_host(*path, platform::ACCESS_WRITE) != 0) req.read_only = true;
    req.path = *path;
    req.size = st->size;
    return true;
}

// Interrupts stay ignored while the table is emptied and filled again.
class ign_sigs_t {
public:
    ign_sigs_t() { core_state.glob_flags |= IGN_SIGS; }
    ~ign_sigs_t() { core_state.glob_flags &= ~IGN_SIGS; }
    ign_sigs_t(const ign_sigs_t&) = delete;
    ign_sigs_t& operator=(const ign_sigs_t&) = delete;
};

// After a failed load the current message must still name a message of the table.
int failed_reload() {
    if (folder_state.current_msg >= folder_state.msg_cnt())
        folder_state.current_msg = folder_state.msg_cnt() > 0 ? 0 : -1;
    return -1;
}

// Empties the table and the working copy and loads the folder (when load is set).
// 0, or -1 after a message.
int reload(const folder_request_t& req, bool load) {
    std::uint32_t& flags = core_state.glob_flags;
    flags = req.read_only ? flags | READ_ONLY : flags & ~READ_ONLY;
    folder_state.folder_size = folder_state.spool_size = 0;
    folder_state.folder_file = {};
    // An update rereads the folder with the limit it was opened with.
    if (!req.updating) choose_msg_limit();
    clear_msg_table();
    flags &= ~CONT_PRNT;
    ign_sigs_t quiet;
    (void)folder_state.tmpf.close();
    if (!req.read_only) {
        reopen_empty(folder_state.tmpf, core_state.tempfile_name);
        if (!folder_state.tmpf) {
            sys_error("error truncating " + core_state.tempfile_name);
            return failed_reload();
        }
    }
    if (load) {
        load_t loaded = load_folder(core_state.mailfile, LOAD_APPEND);
        if (req.read_only && loaded != load_t::not_opened) {
            // Read-only, the records point into the folder itself.
            folder_state.tmpf = platform::open_stream(core_state.mailfile, "r");
            if (!folder_state.tmpf && loaded == load_t::loaded) {
                sys_error(core_state.mailfile);
                return failed_reload();
            }
        }
        if (loaded != load_t::loaded) {
            folder_state.last_msg_cnt = 0;
            folder_state.folder_size = req.size;
            return failed_reload();
        }
    }
    folder_state.last_msg_cnt = folder_state.msg_cnt();
    folder_state.folder_size = folder_state.msg[folder_state.msg_cnt()].m_offset;
    if (is_spool_mailbox(core_state.mailfile))
        folder_state.spool_size = folder_state.known_spool_size = folder_state.folder_size;
    if (!req.updating || folder_state.current_msg >= folder_state.msg_cnt())
        folder_state.current_msg = folder_state.msg_cnt() > 0 ? 0 : -1;
    return 0;
}

// The first message without a Status header is news; else, on a folder change, the first
// unread one is where reading goes on.
void choose_current(bool updating) {
    std::uint32_t& flags = core_state.glob_flags;
    flags &= ~DO_UPDATE;
    int found = -1;
    for (int i = 0; i < folder_state.msg_cnt() && found < 0; ++i)
        if (!(folder_state.msg[i].m_flags & OLD)) found = i;
    if (found >= 0) {
        flags |= NEW_MAIL;
    } else {
        flags &= ~NEW_MAIL;
        for (int i = 0; !updating && i < folder_state.msg_cnt() && found < 0; ++i)
            if (folder_state.msg[i].m_flags & UNREAD) found = i;
    }
    if (folder_state.msg_cnt() > 0 && (!updating || folder_state.current_msg < 0))
        folder_state.current_msg = found >= 0 ? found : 0;
}

// After the status report of a load that read its file loosely, so that the user knows
// why its messages may not be where another reading would put them.
void note_loose_reading() {
    int n = folder_state.loose_loaded;
    if (n < 0) return;
    print("(read with loose \"From \" lines: " + std::to_string(n) + " message" +
          (n == 1 ? "" : "s") + ")\n");
}

void set_all(msg_list_t* list) {
    if (!list) return;
    for (int i = 0; i < folder_state.msg_cnt(); ++i) list->set(i);
}

}  // namespace

int folder_cmd(int argc, argv_t& argv, msg_list_t* list) {
    (void)argc;
    const std::string& name = argv[0];
    if (refused(name, "when")) return -1;
    if (core_state.tempfile_name.empty()) {
        print("You can't use the " + name + " command in init files.\n");
        return -1;
    }
    folder_request_t req;
    req.updating = name == "update";
    std::size_t next = 0;
    int help = 0;
    if (!read_folder_options(argv, &next, req, &help)) return help;
    std::string new_name;
    if (req.updating) {
        new_name = core_state.mailfile;
        if (core_state.glob_flags & READ_ONLY) req.read_only = true;
    } else if (next >= argv.size()) {
        status_line(0);
        return 0;
    } else {
        auto special = special_folder_name(argv[next]);
        if (!special) return -1;
        new_name = *special;
    }
    if (!choose_new_folder(new_name, req)) return -1;
    copyback_t written = copyback(req.updating ? "Update folder?" : "Change anyway?", confirm);
    if (written == copyback_t::not_done) return -1;
    // A folder removed for want of messages has nothing to read again.
    bool load = written != copyback_t::removed;
    if (!is_same_file(req.path, core_state.mailfile) || folder_state.prev_folder.empty()) {
        load = true;
        if (!req.updating)
            folder_state.prev_folder =
                folder_state.prev_folder.empty() ? req.path : core_state.mailfile;
        core_state.mailfile = req.path;
    }
    folder_state.loose_loaded = -1;
    if (reload(req, load) != 0) return -1;
    if (!req.updating && folder_state.msg_cnt() > 1 &&
        is_spool_mailbox(core_state.mailfile))
        sort_new_folder();
    choose_current(req.updating);
    status_line(0);
    note_loose_reading();
    if (!req.updating && !req.no_headers && folder_state.msg_cnt() > 0 &&
        !(core_state.glob_flags & DO_PIPE))
        run_headers_from(folder_state.current_msg, &core_state.msg_list);
    set_all(list);
    return 0;
}

int folders_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for(argv[0]);
    auto dir = get_var("folder");
    msg_list_t own;
    return command_seam.run_line("ls " + (dir && !dir->empty() ? *dir : std::string("~/mail")),
                                 &own);
}

int merge_cmd(int argc, argv_t& argv, msg_list_t* list) {
    if (refused(argv[0], "while")) return -1;
    bool no_headers = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (argv[i] == "-?") return cmd_help_for("merge");
        if (argv[i] == "-N") no_headers = true;
    }
    if (i >= argc) return 0;
    if (core_state.glob_flags & READ_ONLY) {
        print("Folder is read-only.\n");
        return -1;
    }
    auto name = special_folder_name(argv[i]);
    if (!name) return -1;
    auto path = existing_file(*name);
    if (!path) return -1;
    int old;
    {
        ign_sigs_t quiet;
        // New mail of the current folder still continues where its file was read up to.
        std::int64_t read_up_to = folder_state.msg[folder_state.msg_cnt()].m_offset;
        folder_state.loose_loaded = -1;
        (void)load_folder(*path, LOAD_MERGE, list);
        folder_state.msg[folder_state.msg_cnt()].m_offset = read_up_to;
        old = folder_state.last_msg_cnt;
        folder_state.last_msg_cnt = folder_state.msg_cnt();
        (void)folder_changed();
    }
    status_line(0);
    note_loose_reading();
    if (!no_headers && !(core_state.glob_flags & DO_PIPE) && folder_state.msg_cnt() > old)
        run_headers_from(old, nullptr);
    return 0;
}

int test_folder(const std::string& path, const char* question, read_answer_t read_answer) {
    platform::file_t f = platform::open_stream(path, "r");
    if (!f) return 0;
    std::string line;
    int result = 1;
    if (platform::read_line(f.get(), line, MAXLINELEN - 1)) result = separator_date(line) ? 1 : 0;
    // A file the loose reading would open is a folder too.
    if (result == 0 && std::fseek(f.get(), 0, SEEK_SET) == 0 && loose_folder_start(f.get()))
        result = 1;
    (void)f.close();
    if (result == 1 || !question) return result;
    print("\"" + path + "\": " + question + " [n] ");
    flush_output();
    std::string answer;
    if (!read_answer || read_answer(answer, MAXMSGLINE) < 0) return 0;
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y') ? 1 : 0;
}

}  // namespace pelm
