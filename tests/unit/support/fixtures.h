// Set-up shared by the unit tests: a file's bytes read whole, and a host zone set for
// the length of a test.
#pragma once

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/environ.h"

namespace pelm::test {

// Every byte of the file at path; "" when it cannot be read.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets TZ for as long as it lives and puts the earlier value (or its absence) back.
class scoped_tz_t {
public:
    explicit scoped_tz_t(const std::string& zone) : saved_(platform::env_get("TZ")) {
        platform::env_set("TZ", zone);
    }
    ~scoped_tz_t() {
        if (saved_)
            platform::env_set("TZ", *saved_);
        else
            platform::env_unset("TZ");
    }
    scoped_tz_t(const scoped_tz_t&) = delete;
    scoped_tz_t& operator=(const scoped_tz_t&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace pelm::test
