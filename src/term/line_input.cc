#include <cstdio>

#include "core/core.h"
#include "platform/console.h"
#include "term/term.h"

namespace pelm {
namespace {

void echo(std::string_view text) {
    if (core_state.glob_flags & ECHO_FLAG) return;
    print(text);
    flush_output();
}

void echo_char(unsigned char c) {
    if (c < 32 || c == 127) {
        char shown[2] = {'^', static_cast<char>(c == 127 ? '?' : c + 64)};
        echo(std::string_view(shown, 2));
    } else {
        char ch = static_cast<char>(c);
        echo(std::string_view(&ch, 1));
    }
}

void erase_last(std::string& line) {
    unsigned char c = static_cast<unsigned char>(line.back());
    line.pop_back();
    echo("\b \b");
    if (c < 32 || c == 127) echo("\b \b");
}

}  // namespace

int edit_line(std::string& line, std::size_t max) {
    line.clear();
    flush_output();
    for (;;) {
        int key = platform::read_key();
        if (key < 0) {
            std::clearerr(stdin);
            return -1;
        }
        if (key == '\n' || key == '\r') break;
        if (key == 8 || key == 127) {
            if (!line.empty()) erase_last(line);
            continue;
        }
        if (line.size() >= max) {
            std::fputc(7, stderr);
            continue;
        }
        if (key == '\t') {
            do {
                line += ' ';
                echo(" ");
            } while (line.size() % 8 != 0 && line.size() < max);
            continue;
        }
        line += static_cast<char>(key);
        echo_char(static_cast<unsigned char>(key));
    }
    echo("\n");
    return static_cast<int>(line.size());
}

}  // namespace pelm
