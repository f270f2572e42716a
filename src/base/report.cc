#include <cerrno>
#include <cstdio>

#include "base/base.h"
#include "platform/files.h"

namespace pelm {

namespace {

// More than any prompt; a long screen line without a newline keeps only its end.
constexpr std::size_t MAX_OUTPUT_LINE = 1024;

void note_output_line(std::string_view text) {
    std::string& line = core_state.output_line;
    std::size_t nl = text.rfind('\n');
    if (nl != std::string_view::npos) {
        line.assign(text.substr(nl + 1));
    } else {
        line.append(text);
    }
    if (line.size() > MAX_OUTPUT_LINE) line.erase(0, line.size() - MAX_OUTPUT_LINE);
}

}  // namespace

void print(std::string_view text) {
    if (!text.empty()) core_state.output_at_line_start = text.back() == '\n';
    note_output_line(text);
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
