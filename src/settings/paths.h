// Path expansion: the "~", "+" and "%" shorthand of file names, and the existence and
// write tests. Results are program (DOS-style) paths, shown and stored as built; only the
// platform layer turns them into host paths.
#pragma once

#include <string>
#include <string_view>

namespace pelm {

// What getpath found a name to be.
enum class path_kind_t {
    file,       // a file: an existing one, or a new one where that is acceptable
    directory,
    error,      // path then holds the error text
};

struct path_result_t {
    std::string path;
    path_kind_t kind = path_kind_t::file;
};

// Whether the name getpath expands may be of a file that does not exist yet.
enum class path_need_t { must_exist, may_be_new };

// Expands path for the use need says. Reads the variables home and folder, core_state.spool_mailbox and
// core_state.spool_dir. A name containing '?' or '*' never exists.
path_result_t getpath(std::string_view path, path_need_t need);

// 0 when the file exists (mode 0) or is writable (mode 2); else -1 with errno set.
int file_access(std::string_view path, int mode);

// Whether the two names lead to one file: the same text, or the same device and inode
// (a link, a symlink, a path through ".."). Names compared with the current folder or
// the system mailbox are compared this way.
bool is_same_file(const std::string& a, const std::string& b);
// Whether path is the user's system mailbox (core_state.spool_mailbox), by any name.
bool is_spool_mailbox(const std::string& path);

// Whether name (a file name without a directory) is one that start-up reads commands from
// in the home or library directory: pelm.rc, mail.rc, no_alt_mail_file. A name taken
// from a message must never be one of them.
bool is_init_file_name(std::string_view name);

}  // namespace pelm
