#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "cmd/cmd.h"
#include "folder/folder.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "view/view.h"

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

// Sends the topic's lines to the pager; false when the user quit the pager.
bool page_topic(std::FILE* f) {
    std::string line;
    while (platform::read_line(f, line, MAXLINELEN)) {
        bool ended = false;
        std::string_view body = line_body(line, &ended);
        if (body == "%%") break;
        std::string out(body);
        if (ended) out += '\n';
        if (pager_text(out) == -1) return false;
    }
    return true;
}

// The name of every topic in the file, in file order.
std::vector<std::string> topic_names(std::FILE* f) {
    std::rewind(f);
    std::vector<std::string> names;
    std::string line;
    while (platform::read_line(f, line, MAXLINELEN)) {
        bool ended = false;
        std::string_view body = line_body(line, &ended);
        if (ended && body.size() > 2 && body.front() == '%' && body.back() == '%')
            names.emplace_back(body.substr(1, body.size() - 2));
    }
    return names;
}

constexpr std::size_t TOPIC_LIST_WIDTH = 78;

// The names in columns as wide as the longest name and two blanks, as many as fit.
void page_topic_names(const std::vector<std::string>& names) {
    std::size_t width = 0;
    for (const std::string& n : names) width = std::max(width, n.size() + 2);
    const std::size_t per_line = std::max<std::size_t>(1, TOPIC_LIST_WIDTH / width);
    if (pager_text("\nHelp topics (\"help topic\" shows one):\n") == -1) return;
    std::string row;
    for (std::size_t i = 0; i < names.size(); ++i) {
        row += names[i];
        bool last_in_row = (i + 1) % per_line == 0 || i + 1 == names.size();
        if (!last_in_row) row.append(width - names[i].size(), ' ');
        if (last_in_row) {
            if (pager_text(row + "\n") == -1) return;
            row.clear();
        }
    }
}

// help_display's work; with list_topics the names of all topics follow the topic.
int show_help(const std::string& topic, const std::string& path, bool list_topics) {
    path_result_t expanded = getpath(path, path_need_t::must_exist);
    if (expanded.kind == path_kind_t::error) {
        print("Cannot open help file \"" + path + "\": " + expanded.path + "\n");
        return -1;
    }
    if (expanded.kind == path_kind_t::directory) {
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
    pager_start();
    if (page_topic(file.get()) && list_topics) page_topic_names(topic_names(file.get()));
    pager_end();
    return 0;
}

}  // namespace

int help_display(const std::string& topic, const std::string& path) {
    return show_help(topic, path, false);
}

int help_display(const std::vector<std::string>& lines) {
    pager_start();
    for (const std::string& line : lines)
        if (pager_text(line + "\n") == -1) break;
    pager_end();
    return 0;
}

int help_cmd(int, argv_t& argv, msg_list_t*) {
    if (argv.size() < 2) return show_help("general", settings_state.help_path, true);
    const std::string& arg = argv[1];
    if (!arg.empty() && arg[0] == '-') return help_display("help", settings_state.help_path);
    return help_display(arg, settings_state.help_path);
}

}  // namespace pelm
