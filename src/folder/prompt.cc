#include "folder/prompt.h"

#include "base/base.h"
#include "folder/folder_state.h"
#include "folder/status_line.h"
#include "platform/platform.h"
#include "text/text.h"

namespace pelm {
namespace {

std::string folder_path() {
    return core_state.mailfile.empty() ? std::string("[no folder]") : core_state.mailfile;
}

// "/tmp/box" gives "box"; a path that ends in its separator is returned whole, so that the prompt
// still shows a name.
std::string last_component(const std::string& path) {
    std::size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    if (cut == std::string::npos || cut + 1 == path.size()) return path;
    return path.substr(cut + 1);
}

std::string read_only_mark() {
    return (core_state.glob_flags & READ_ONLY) ? " [read-only]" : "";
}

// Case matters: 'D', 'M', 'N' and 'T' are date letters, while 'd', 'm', 'n' and 't' are taken by
// the switch before this test.
bool is_date_letter(char c) { return std::string_view("DWMNTYy").find(c) != std::string_view::npos; }

char escaped(char c) {
    if (c == 'n' || c == 'r') return '\n';
    if (c == 't') return '\t';
    return c;
}

}  // namespace

std::string format_prompt(int n, std::string_view format, int next_event) {
    msg_counts_t counts = count_messages();
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '!') {
            out += std::to_string(next_event);
            continue;
        }
        if ((c != '\\' && c != '%') || i + 1 == format.size()) {
            out += c;
            continue;
        }
        char d = format[++i];
        if (c == '\\') {
            out += escaped(d);
            continue;
        }
        switch (d) {
        case 'm': out += std::to_string(folder_state.msg_cnt() > 0 ? n + 1 : 0); break;
        case 't': out += std::to_string(folder_state.msg_cnt()); break;
        case 'd': out += std::to_string(counts.deleted_count); break;
        case 'n': out += std::to_string(counts.new_count); break;
        case 'u': out += std::to_string(counts.unread_count); break;
        case 'f': out += last_component(folder_path()) + read_only_mark(); break;
        case 'F': out += folder_path() + read_only_mark(); break;
        default:
            // The date letters run on: "%TY" is the time and the year, then a "Y".
            if (is_date_letter(d))
                out += format_time(format.substr(i), 0, core_state.glob_flags, platform::now());
            else
                out += d;
            break;
        }
    }
    return out;
}

}  // namespace pelm
