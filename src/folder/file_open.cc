#include "folder/file_open.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/base.h"
#include "folder/lock.h"
#include "settings/paths.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr unsigned PRIVATE_MASK = 077;

// Puts the previous creation mask back on every exit, errno of the open kept.
class umask_guard_t {
public:
    explicit umask_guard_t(unsigned mask) : saved_(platform::set_umask(mask)) {}
    ~umask_guard_t() {
        int err = errno;
        platform::set_umask(saved_);
        errno = err;
    }
    umask_guard_t(const umask_guard_t&) = delete;
    umask_guard_t& operator=(const umask_guard_t&) = delete;

private:
    unsigned saved_;
};

// The far end of a copy: an opened file, or standard input or output left open.
struct copy_end_t {
    platform::file_t file;
    std::FILE* stream = nullptr;
    bool prefixed = false;  // "%s: " with the path is already on the line
};

// Reports a failed read or write on the line that file_copy started.
int copy_failed(const copy_end_t& end, std::string_view name, int err) {
    if (end.prefixed)
        print(platform::error_text(err) + "\n");
    else
        sys_error(name, err);
    return -1;
}

bool is_standard_stream(std::string_view name) {
    std::uint32_t flags = core_state.glob_flags;
    return name == "-" && (flags & IS_SENDING) && !(flags & IS_GETTING);
}

// Opens the named file for the copy, printing "%s: " with its expanded path first.
bool open_copy_end(std::string_view name, std::string_view mode, copy_end_t& end) {
    path_result_t p = getpath(name, path_need_t::may_be_new);
    if (p.kind == path_kind_t::error) {
        print(p.path + "\n");
        return false;
    }
    print(p.path + ": ");
    end.prefixed = true;
    if (p.kind == path_kind_t::directory) {
        print("is a directory.\n");
        return false;
    }
    std::string m(mode);
    // Letters written out are mail: a file created here is private like every other.
    end.file = m == "r" ? platform::open_stream(p.path, "r") : mask_fopen(p.path, m.c_str());
    if (!end.file) {
        print(platform::error_text(errno) + "\n");
        return false;
    }
    end.stream = end.file.get();
    return true;
}

}  // namespace

platform::file_t mask_fopen(std::string_view path, const char* mode) {
    umask_guard_t mask(PRIVATE_MASK);
    return platform::open_stream(path, mode);
}

void reopen_empty(platform::file_t& stream, std::string_view path) {
    // Whatever the stream still buffers is about to be thrown away by the truncation.
    (void)stream.close();
    stream = mask_fopen(path, "w");
}

locked_file_t open_file(std::string_view name, bool locked) {
    std::string path(name);
    if (!is_absolute(name)) {
        path_result_t p = getpath(name, path_need_t::may_be_new);
        if (p.kind == path_kind_t::directory) {
            print(p.path + " is a directory.\n");
            return {};
        }
        if (p.kind == path_kind_t::error) {
            print(std::string(name) + ": " + p.path + "\n");
            return {};
        }
        path = std::move(p.path);
    }
    if (file_access(path, 0) == 0 && file_access(path, 2) != 0) {
        sys_error(path);
        return {};
    }
    // Appending creates a missing file as writing would, but never truncates one that
    // another delivery created meanwhile and is already writing under its lock.
    const char* mode = "a";
    if (locked) {
        locked_file_t f = lock_fopen(path, mode);
        if (!f) sys_error("Can't write to " + path);
        return f;
    }
    platform::file_t f = mask_fopen(path, mode);
    if (!f) {
        sys_error("Can't write to " + path);
        return {};
    }
    return locked_file_t(std::move(f), path, false);
}

int file_copy(std::string_view name, std::FILE* stream, std::string_view mode) {
    if (name.empty()) {
        print("specify filename");
        return -1;
    }
    bool reading = mode == "r";
    copy_end_t end;
    if (is_standard_stream(name))
        end.stream = reading ? stdin : stdout;
    else if (!open_copy_end(name, mode, end))
        return -1;

    std::FILE* from = reading ? end.stream : stream;
    std::FILE* to = reading ? stream : end.stream;
    if (!reading) std::rewind(stream);
    int lines = 0;
    std::string line;
    while (platform::read_line(from, line, MAXLINELEN)) {
        if (std::fwrite(line.data(), 1, line.size(), to) != line.size())
            return copy_failed(end, name, errno);
        ++lines;
    }
    if (std::ferror(from)) return copy_failed(end, name, errno ? errno : EIO);
    if (std::fflush(to) != 0) return copy_failed(end, name, errno);
    if (end.file && end.file.close() != 0) return copy_failed(end, name, errno);

    print(std::string(mode == "a" ? "added " : "") + std::to_string(lines) + " line" +
          (lines == 1 ? "" : "s") + "\n");
    return 0;
}

int open_cmd(int argc, argv_t&, msg_list_t*) {
    if (argc > 1) return -1;
    print(platform::open_descriptors_text());
    return 0;
}

}  // namespace pelm
