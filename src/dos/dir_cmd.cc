#include "dos/dir_cmd.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "folder/folder.h"
#include "pipe/pipe.h"
#include "platform/dirs.h"
#include "platform/dos_support.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "view/view.h"

namespace pelm {
namespace {

constexpr const char* DEFAULT_LISTER = "dir/w";
// The lister's output reaches the pager in pieces of at most this many characters.
constexpr std::size_t LIST_PIECE = 126;

// The internal pager for the life of a listing: ended however the listing ends.
class pager_session_t {
public:
    pager_session_t() { (void)do_pager(std::nullopt, 1); }
    ~pager_session_t() { (void)do_pager(std::nullopt, 0); }
    pager_session_t(const pager_session_t&) = delete;
    pager_session_t& operator=(const pager_session_t&) = delete;
};

// The words after the name, each with a blank in front: options as typed, names expanded
// and in their host form. Each is one plain word for the shell (quoted only where the
// shell would read something into it), so that a name or option never becomes a command.
// None after printing why a name could not be expanded.
std::optional<std::string> argument_text(const argv_t& argv) {
    std::string args;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string& word = argv[i];
        args += ' ';
        if (!word.empty() && word[0] == '-') {
            args += platform::sh_word(word);
            continue;
        }
        path_result_t p = getpath(word, path_need_t::must_exist);
        if (p.kind == path_kind_t::error) {
            print(word + ": " + p.path + "\n");
            return std::nullopt;
        }
        args += platform::sh_host_word(p.path);
    }
    return args;
}

int page_listing(const std::string& command) {
    pipe_t listing(open_pipe(command, "r"));
    if (!listing) {
        sys_error(command);
        return -1;
    }
    {
        pager_session_t pager;
        std::string piece;
        while (platform::read_line(listing.get(), piece, LIST_PIECE))
            if (do_pager(piece, 0) == -1) break;
    }
    (void)listing.close();
    return 0;
}

// ---- cd ----

bool is_relative(std::string_view dir) {
    if (dir[0] == '/' || dir[0] == '\\' || dir[0] == '~' || dir[0] == '+') return false;
    return !(dir.size() >= 3 && dir[1] == ':' && (dir[2] == '/' || dir[2] == '\\'));
}

bool is_cdpath_separator(char c) { return c == ' ' || c == '\t' || c == ':'; }

// The elements of cdpath: runs of blanks, tabs and colons separate them, so a drive
// letter written there is an element of its own.
std::vector<std::string> cdpath_elements(std::string_view value) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && is_cdpath_separator(value[i])) ++i;
        std::size_t start = i;
        while (i < value.size() && !is_cdpath_separator(value[i])) ++i;
        if (i > start) out.emplace_back(value.substr(start, i - start));
    }
    return out;
}

std::vector<std::string> candidates(const std::string& dir, bool typed) {
    // cd alone stays where it is: cdpath leads elsewhere only from a directory typed.
    if (typed && is_relative(dir)) {
        if (auto cdpath = get_var("cdpath")) {
            std::vector<std::string> out;
            for (const std::string& element : cdpath_elements(*cdpath))
                out.push_back(element + "/" + dir);
            // A cdpath without elements would refuse every relative directory.
            if (!out.empty()) return out;
        }
    }
    return {dir};
}

// 0 when the working directory is now candidate's, else the error number.
int try_directory(const std::string& candidate) {
    errno = 0;
    // A directory that does not exist still expands, so that its drive is selected.
    path_result_t p = getpath(candidate, path_need_t::may_be_new);
    if (p.kind == path_kind_t::error) return errno != 0 ? errno : ENOENT;
    if (p.path.size() >= 2 && p.path[1] == ':') platform::set_current_drive(p.path[0]);
    if (p.kind != path_kind_t::directory) {
        auto st = platform::file_status(p.path);
        return st ? ENOTDIR : errno;
    }
    return platform::change_directory(p.path) == 0 ? 0 : errno;
}

int pwd_cmd() {
    set_cwd();
    auto cwd = get_var("cwd");
    if (!cwd || cwd->empty()) return -1;
    print(*cwd + "\n");
    return 0;
}

}  // namespace

std::string lister_command(std::string_view lister_text, std::string_view args) {
    if (lister_text.find('%') == std::string_view::npos)
        return std::string(lister_text) + std::string(args);
    std::string out;
    bool used = false;
    for (std::size_t i = 0; i < lister_text.size(); ++i) {
        char c = lister_text[i];
        char next = i + 1 < lister_text.size() ? lister_text[i + 1] : '\0';
        if (c == '%' && next == 's') {
            // One argument only: a second "%s" has nothing left to show.
            if (!used) out += args;
            used = true;
            ++i;
        } else if (c == '%' && next == '%') {
            out += '%';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

int ls_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("ls");
    std::string lister = get_var("lister").value_or(DEFAULT_LISTER) + " ";
    std::optional<std::string> args = argument_text(argv);
    if (!args) return -1;
    return page_listing(lister_command(lister, *args));
}

int cd_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for(argv[0]);
    if (argv[0] == "pwd") return pwd_cmd();
    bool typed = argc > 1 && !argv[1].empty();
    std::string dir = typed ? argv[1] : ".";
    int err = ENOENT;
    bool changed = false;
    for (const std::string& candidate : candidates(dir, typed)) {
        err = try_directory(candidate);
        if (err == 0) {
            changed = true;
            break;
        }
    }
    if (!changed) sys_error(dir, err);
    set_cwd();
    if (changed) return 0;
    if (auto cwd = get_var("cwd")) {
        core_state.glob_flags |= CONT_PRNT;
        if (core_state.glob_flags & WARNING) print("Working dir: " + *cwd + "\n");
    }
    return 0;
}

}  // namespace pelm
