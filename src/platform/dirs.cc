/*
 * Wraps the host's directory calls for program paths, each of which goes through host_path first,
 * and reports failure as nullopt or -1.
 */
#include "platform/dirs.h"

#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace pelm::platform {

std::optional<std::vector<std::string>> list_directory(std::string_view path) {
    DIR* d = ::opendir(host_path(path).c_str());
    if (!d) return std::nullopt;
    std::vector<std::string> names;
    int err;
    for (;;) {
        // readdir returns null both at the end and on an error, so errno is cleared before each
        // call to tell the two apart.
        errno = 0;
        dirent* e = ::readdir(d);
        err = errno;
        if (!e) break;
        names.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (err != 0) {
        // closedir may have changed errno, so the value readdir left is put back.
        errno = err;
        return std::nullopt;
    }
    return names;
}

std::optional<std::string> current_directory() {
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) {
            buf.resize(buf.find('\0'));
            return buf;
        }
        if (errno != ERANGE) return std::nullopt;
        // The buffer grows from 256 to 512, 1024 and so on until the path and its NUL fit.
        buf.resize(buf.size() * 2);
    }
}

int change_directory(std::string_view path) {
    if (::chdir(host_path(path).c_str()) != 0) return -1;
    // Reached only after chdir succeeded, so a failed change leaves the current drive as it was.
    if (path.size() >= 2 && path[1] == ':') set_current_drive(path[0]);
    return 0;
}

int make_directory(std::string_view path, unsigned mode) {
    return ::mkdir(host_path(path).c_str(), static_cast<mode_t>(mode));
}

}  // namespace pelm::platform
