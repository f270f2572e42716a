// A fresh directory under TMPDIR (or /tmp) for one test, removed with its contents after.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace pelm::platform {

class scratch_dir_t {
public:
    scratch_dir_t() {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelm-unit-XXXXXX";
        if (mkdtemp(templ.data())) path_ = templ;
    }
    ~scratch_dir_t() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    scratch_dir_t(const scratch_dir_t&) = delete;
    scratch_dir_t& operator=(const scratch_dir_t&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace pelm::platform
