#include "platform/host.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environ.h"

namespace pelm::platform {
namespace {

// The directory of the running program's file, symlinks resolved; empty when unknown.
std::string program_directory() {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return {};
    std::string path(buf.data(), static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether a and b name one directory (by device and inode).
bool same_directory(const std::string& a, std::string_view b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(std::string(b).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::optional<account_t> user_account() {
    // getpwuid_r with a buffer that grows: the entry must not live in shared static storage.
    std::vector<char> buf(1024);
    struct passwd pw;
    struct passwd* found = nullptr;
    for (;;) {
        int rc = ::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found);
        if (rc == ERANGE && buf.size() < (1u << 20)) {
            buf.resize(buf.size() * 2);
            continue;
        }
        if (rc != 0 || !found) return std::nullopt;
        break;
    }
    return account_t{pw.pw_name ? pw.pw_name : "", pw.pw_dir ? pw.pw_dir : ""};
}

std::string temp_dir() {
    auto dir = env_get("TMPDIR");
    return dir && !dir->empty() ? *dir : "/tmp";
}

std::string beside_program(std::string_view rel) {
    std::string dir = program_directory();
    if (dir.empty()) return {};
    std::string out = (std::filesystem::path(dir) / rel).lexically_normal().string();
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

bool program_runs_from(std::string_view dir) {
    std::string own = program_directory();
    return !own.empty() && same_directory(own, dir);
}

bool program_within(std::string_view dir) {
    std::filesystem::path own = program_directory();
    if (own.empty()) return false;
    for (;;) {
        if (same_directory(own.string(), dir)) return true;
        if (!own.has_relative_path()) return false;
        own = own.parent_path();
    }
}

}  // namespace pelm::platform
