#include "view/save.h"

#include <cerrno>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "folder/folder.h"
#include "platform/dirs.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/signals.h"
#include "settings/settings.h"
#include "term/line_input.h"
#include "view/view.h"

namespace pelm {
namespace {

constexpr const char* FOLDER_QUESTION = "not a folder, save anyway?";
// Messages go out in large writes; the copier flushes after each one.
constexpr std::size_t WRITE_BUFFER = 256 * 1024;

// One run of the command.
struct save_run_t {
    char command = 's';          // s, c or w
    int author_mode = 0;         // 0 off, 1 a file per message, 2 one file for all
    int subject_mode = 0;        // likewise, by subject
    bool force = false;          // truncate the target
    std::string target;          // the file, or the directory in author or subject mode
    std::vector<char> buffer = std::vector<char>(WRITE_BUFFER);  // out's; outlives it
    locked_file_t out;           // the open output, none between per-message files
    std::string out_path;        // the path of out
    const char* mode = "a";      // open mode of the last file opened
    std::uint32_t flags = 0;     // copy flags
    int count = 0;               // messages handled
    std::vector<int> on_disk;    // copied into out; marked SAVED once out is closed
    bool cut_short = false;      // a failed copy could not be cut back out of out
};

bool one_file_each(const save_run_t& run) { return run.author_mode == 1 || run.subject_mode == 1; }
bool spread(const save_run_t& run) { return run.author_mode != 0 || run.subject_mode != 0; }

const char* progress_word(char command) { return command == 's' ? "Sav" : "Writ"; }

// Options, then "!". False when an option is unknown (*result holds the help's result).
bool read_options(const argv_t& argv, std::size_t* at, save_run_t& run, int* result) {
    std::size_t i = *at;
    for (; i < argv.size() && !argv[i].empty() && argv[i][0] == '-'; ++i) {
        char c = argv[i].size() > 1 ? argv[i][1] : '\0';
        switch (c) {
        case 'a': run.author_mode = 1; break;
        case 'A': run.author_mode = 2; break;
        case 's': run.subject_mode = 1; break;
        case 'S': run.subject_mode = 2; break;
        case 'f': run.force = true; break;
        default: *result = cmd_help_for("save"); return false;
        }
    }
    if (!run.force && i < argv.size() && argv[i] == "!") {
        run.force = true;
        ++i;
    }
    *at = i;
    return true;
}

bool ignore_headers_for_save() {
    auto v = get_var("alwaysignore");
    if (!v) return false;
    std::size_t i = 0;
    while (i < v->size()) {
        std::size_t e = v->find_first_of(" \t,", i);
        if (e == std::string::npos) e = v->size();
        std::string_view word(v->data() + i, e - i);
        if (word.size() == 4) {
            std::string lower(word);
            for (char& ch : lower) ch = static_cast<char>(ch | 0x20);
            if (lower == "save") return true;
        }
        i = e + 1;
    }
    return false;
}

bool is_subject_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view(".,@#$%-+=").find(c) != std::string_view::npos;
}

std::string subject_file_name(int n) {
    auto subject = header_field(n, "subject");
    if (!subject) return "mbox";
    std::string s = *subject;
    if (s.size() >= 4 && (s[0] | 0x20) == 'r' && (s[1] | 0x20) == 'e' && s[2] == ':' &&
        s[3] == ' ')
        s.erase(0, 4);
    for (char& c : s)
        if (!is_subject_char(c)) c = '_';
    return s;
}

// The user part of the sender's address. Anyone can write that address, so a separator
// in it must not lead the file out of the target directory.
std::string author_file_name(int n) {
    std::string address;
    std::string from = reply_to(n, false);
    if (!get_name_n_addr(from, nullptr, &address)) return "";
    std::size_t bang = address.rfind('!');
    if (bang != std::string::npos) address.erase(0, bang + 1);
    std::size_t at = address.find_first_of("@%");
    if (at != std::string::npos) address.erase(at);
    for (char& c : address)
        if (c == '/' || c == '\\') c = '_';
    return address;
}

enum class opened_t { yes, declined, failed };

// Opens path for the run. mode "w" (the file is new, or is to be truncated) or "a" is what
// the summary reports; only a forced run truncates, and that under the lock, so a file that
// appeared meanwhile is appended to. For save and copy an existing file that is not a
// folder needs the user's yes first.
opened_t open_target(save_run_t& run, const std::string& path, const char* mode, bool truncate) {
    if (run.command != 'w' && mode[0] == 'a') {
        // A file that cannot be read cannot be tested; saying nothing would look like a no.
        if (!platform::open_stream(path, "r")) {
            sys_error("cannot save in \"" + path + "\"");
            return opened_t::failed;
        }
        if (test_folder(path, FOLDER_QUESTION, edit_line) != 1) return opened_t::declined;
    }
    locked_file_t f = lock_fopen(path, truncate ? "w" : "a");
    if (!f) {
        sys_error("cannot save in \"" + path + "\"");
        return opened_t::failed;
    }
    std::setvbuf(f.get(), run.buffer.data(), _IOFBF, run.buffer.size());
    if (run.command != 'w' && mode[0] == 'a' && begin_line(f, path) != 0) {
        sys_error("cannot save in \"" + path + "\"");
        return opened_t::failed;
    }
    run.out = std::move(f);
    run.cut_short = false;
    run.out_path = path;
    run.mode = mode;
    return opened_t::yes;
}

// The file for message n in author or subject mode. False when it cannot be used.
bool open_file_for(save_run_t& run, int n) {
    std::string name = run.subject_mode != 0 ? subject_file_name(n) : author_file_name(n);
    if (name.empty()) name = "tmp";
    // The sender wrote the name: a leading "." would make a dot file that other programs
    // read (.bashrc, .profile) or name a directory ("." or ".."), so it becomes "_"; an
    // init file of ours (pelm.rc) would run the message as commands at the next start.
    if (name[0] == '.') name[0] = '_';
    if (is_init_file_name(name)) name.insert(0, "_");
    std::string path = run.target + "/" + name;
    if (path.size() > MAXLINELEN) {
        sys_error("cannot save in \"" + path + "\"", ENAMETOOLONG);
        return false;
    }
    const char* mode = file_access(path, 0) != 0 ? "w" : "a";
    return open_target(run, path, mode, false) == opened_t::yes;
}

void mark_saved(save_run_t& run) {
    if (run.command == 'c') {
        run.on_disk.clear();
        return;
    }
    for (int n : run.on_disk) {
        (void)mark_msg(n, SAVED);
    }
    run.on_disk.clear();
}

// Closes the output; only then do its messages count as saved. False when the close
// failed (reported), since then none of them is known to be on disk.
bool finish_file(save_run_t& run) {
    if (close_lock(run.out) != 0) {
        int err = errno;
        sys_error("cannot save in \"" + run.out_path + "\"", err);
        run.on_disk.clear();
        return false;
    }
    mark_saved(run);
    return true;
}

void wait_for_message() {}

// While one message goes into the target, a signal waits: a Ctrl-C or a termination
// request is acted on once the message is whole in the file or cut back out of it, so
// that no half message is left for the next one to run on in.
class signals_wait_t {
public:
    signals_wait_t() : saved_hook_(platform::poll_hook()) {
        platform::set_poll_hook(wait_for_message);
    }
    ~signals_wait_t() { platform::set_poll_hook(saved_hook_); }
    signals_wait_t(const signals_wait_t&) = delete;
    signals_wait_t& operator=(const signals_wait_t&) = delete;

private:
    platform::poll_hook_t saved_hook_;  // the hook that acts on signals
};

// Copies message n into the open output and flushes it at once, so that a full disk is
// reported for the message it hit. A copy that fails part-way is cut back out of the
// file. Lines copied, or -1 with errno.
int copy_whole(save_run_t& run, int n) {
    std::FILE* out = run.out.get();
    auto before = platform::stream_status(out);
    signals_wait_t wait;
    // After a copy that could not be cut back the file may end inside that message; the
    // next one must not run on in it, unseen.
    bool apart = !run.cut_short || std::fputc('\n', out) != EOF;
    std::uint32_t flags = run.flags;
    if (apart && !(flags & NO_HEADER)) apart = keep_loose_apart(n, out, run.out_path, &flags);
    int lines = apart ? copy_msg(n, out, flags) : -1;
    if (lines >= 0 && std::fflush(out) == 0) {
        run.cut_short = false;
        return lines;
    }
    int err = errno;
    run.cut_short = !before || platform::cut_back(out, before->size) != 0;
    errno = err;
    return -1;
}

bool copy_one(save_run_t& run, int n) {
    print(std::string(progress_word(run.command)) + "ing msg " + std::to_string(n + 1) + " ... ");
    flush_output();
    int lines = copy_whole(run, n);
    bool ok = lines >= 0;
    int err = errno;
    if (ok) run.on_disk.push_back(n);
    if (ok && one_file_each(run)) {
        ok = close_lock(run.out) == 0;
        err = errno;
        if (ok) mark_saved(run);
        run.on_disk.clear();
    }
    if (!ok) {
        sys_error("\a save failed!", err);
    } else {
        print("(" + std::to_string(lines) + " lines)");
    }
    if (one_file_each(run)) {
        print(" in \"" + run.out_path + "\"");
        run.out = locked_file_t();
    }
    print("\n");
    ++run.count;
    // A signal that waited for the message is acted on now.
    platform::poll();
    return ok;
}

void walk(save_run_t& run, const msg_list_t& list) {
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!list.test(static_cast<std::size_t>(n))) continue;
        if (spread(run) && !run.out && !open_file_for(run, n)) {
            if (one_file_each(run)) continue;
            return;
        }
        (void)copy_one(run, n);
    }
}

// The target from the file-name word (or its default). False after a message.
bool choose_target(save_run_t& run, const argv_t& argv, std::size_t at) {
    std::string name;
    if (at < argv.size()) {
        name = argv[at];
        if (!name.empty() && name[0] == '\\') name.erase(0, 1);
    } else if (spread(run)) {
        run.target = ".";
        return true;
    } else if (run.command == 'w') {
        print("Must specify file name for 'w'\n");
        return false;
    } else {
        auto mbox = get_var("mbox");
        name = mbox && !mbox->empty() ? *mbox : "~/mbox";
    }
    path_result_t p = getpath(name, path_need_t::may_be_new);
    if (p.kind == path_kind_t::error) {
        print(name + ": " + p.path + "\n");
        return false;
    }
    if (p.kind == path_kind_t::directory && !spread(run)) {
        print(name + " is a directory\n");
        return false;
    }
    run.target = p.path;
    return true;
}

// What overwriting path would destroy, or none. The open folder: only the saved messages
// would be left on disk while the rest live in the working copy alone, which exit
// removes. The working copy: every message of the folder is read from it, and the next
// write-back would write what is left of it over the folder.
const char* irreplaceable(const std::string& path) {
    auto absolute = [](const std::string& p) {
        std::string host = platform::host_path(p);
        if (!host.empty() && host[0] != '/')
            if (auto cwd = platform::current_directory()) host = *cwd + "/" + host;
        return host;
    };
    // By any name: a link to the folder is the folder.
    std::string target = absolute(path);
    if (!core_state.mailfile.empty() && is_same_file(target, absolute(core_state.mailfile)))
        return "the current folder";
    if (!core_state.tempfile_name.empty() &&
        is_same_file(target, absolute(core_state.tempfile_name)))
        return "the working copy";
    return nullptr;
}

}  // namespace

int save_msg(int argc, argv_t& argv, msg_list_t* list) {
    (void)argc;
    save_run_t run;
    run.command = argv.empty() || argv[0].empty() ? 's' : argv[0][0];
    std::size_t at = 1;
    int help = 0;
    if (!read_options(argv, &at, run, &help)) return help;
    msg_list_t own;
    if (!list) list = &own;
    std::span<const std::string> rest;
    if (at < argv.size()) rest = std::span<const std::string>(argv.data() + at, argv.size() - at);
    int used = get_msg_list(rest, list);
    if (used < 0) return -1;
    at += static_cast<std::size_t>(used);
    if (!choose_target(run, argv, at)) return -1;
    const char* mode = run.force || file_access(run.target, 0) != 0 ? "w" : "a";
    bool truncate = run.force;
    if (const char* what = truncate && !spread(run) ? irreplaceable(run.target) : nullptr) {
        print(argv[0] + ": won't overwrite " + what + " " + run.target + "\n");
        return -1;
    }
    run.mode = mode;
    run.force = false;
    if (!spread(run)) {
        opened_t opened = open_target(run, run.target, mode, truncate);
        if (opened != opened_t::yes) return opened == opened_t::declined ? 0 : -1;
    }
    run.flags = ignore_headers_for_save() ? 0u : std::uint32_t{NO_IGNORE};
    run.flags |= run.command == 'w' ? std::uint32_t{NO_HEADER} : std::uint32_t{UPDATE_STATUS};
    walk(run, *list);
    if (!run.out) return 0;
    if (!finish_file(run)) return -1;
    const std::string text =
        " " + std::to_string(run.count) + " msg" + (run.count == 1 ? "" : "s") + " to ";
    print(std::string(run.mode[0] == 'a' ? "Appended" : "Saved") + text + run.target + "\n");
    return 0;
}

}  // namespace pelm
