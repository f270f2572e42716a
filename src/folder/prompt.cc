#include "folder/prompt.h"

#include "folder/folder_state.h"

namespace pelm {

std::string format_prompt(const std::string& fmt) {
    std::string out;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%' || i + 1 == fmt.size()) {
            out += fmt[i];
            continue;
        }
        char d = fmt[++i];
        if (d == 'm')
            out += std::to_string(folder_state.current_msg + 1);
        else if (d == 't')
            out += std::to_string(folder_state.msg_cnt);
        else if (d == '%')
            out += '%';
        else {
            out += '%';
            out += d;
        }
    }
    return out;
}

}  // namespace pelm
