#include <cerrno>
#include <cstdio>

#include "base/base.h"
#include "platform/files.h"

namespace pelm {

void print(std::string_view text) {
    if (!text.empty()) core_state.output_at_line_start = text.back() == '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void print_err(std::string_view text) {
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void flush_output() { std::fflush(stdout); }

void sys_error(std::string_view text) { sys_error(text, errno); }

void sys_error(std::string_view text, int err) {
    std::string line(text);
    line += ": ";
    line += platform::error_text(err);
    line += '\n';
    print(line);
}

}  // namespace pelm
