#include <string>
#include <string_view>

#include "cmd/cmd.h"
#include "core/core.h"
#include "folder/folder.h"
#include "platform/files.h"
#include "settings/settings.h"

namespace pelm {
namespace {

// The help file is a text file: a line may end in CR LF or LF, and what is shown ends
// in LF alone. Returns the line without its end; *ended tells whether it had one (a
// line longer than the read limit arrives in pieces without).
std::string_view line_body(std::string_view line, bool* ended) {
    *ended = !line.empty() && line.back() == '\n';
    if (*ended) line.remove_suffix(1);
    if (*ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool find_topic(std::FILE* f, const std::string& topic) {
    // "%%" ends a topic; it never starts one, so the empty name has no topic.
    if (topic.empty()) return false;
    const std::string wanted = "%" + topic + "%";
    std::string line;
    while (platform::read_line(f, line, MAXLINELEN)) {
        bool ended = false;
        std::string_view body = line_body(line, &ended);
        if (ended && body == wanted) return true;
    }
    return false;
}

void show_topic(std::FILE* f) {
    pager_start();
    std::string line;
    while (platform::read_line(f, line, MAXLINELEN)) {
        bool ended = false;
        std::string_view body = line_body(line, &ended);
        if (body == "%%") break;
        std::string out(body);
        if (ended) out += '\n';
        if (pager_text(out) == -1) break;
    }
    pager_end();
}

}  // namespace

int help_display(const std::string& topic, const std::string& path) {
    path_result_t expanded = getpath(path, 0);
    if (expanded.kind == -1) {
        print("Cannot open help file \"" + path + "\": " + expanded.path + "\n");
        return -1;
    }
    if (expanded.kind == 1) {
        print("Help file \"" + expanded.path + "\" is a directory?!?\n");
        return -1;
    }
    platform::file_t file = platform::open_stream(expanded.path, "r");
    if (!file) {
        print("Cannot open help file \"" + expanded.path + "\".\n");
        return -1;
    }
    if (!find_topic(file.get(), topic)) {
        print("There is no help found for \"" + topic + "\".\n");
        return 0;
    }
    show_topic(file.get());
    return 0;
}

int help_display(const std::vector<std::string>& lines) {
    pager_start();
    for (const std::string& line : lines)
        if (pager_text(line + "\n") == -1) break;
    pager_end();
    return 0;
}

int cmd_help_for(const std::string& name) {
    return help_display(name, settings_state.help_path);
}

int help_cmd(int, argv_t& argv, msg_list_t*) {
    if (argv.size() < 2) return help_display("general", settings_state.help_path);
    const std::string& arg = argv[1];
    if (!arg.empty() && arg[0] == '-') return help_display("help", settings_state.help_path);
    return help_display(arg, settings_state.help_path);
}

}  // namespace pelm
