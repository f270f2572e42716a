#include "dos/edit_cmd.h"

#include <cerrno>
#include <optional>
#include <span>
#include <string>

#include "base/base.h"
#include "folder/folder.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "term/term.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr const char* DEFAULT_EDITOR = "e";
constexpr std::size_t ANSWER_MAX = 512;

enum class answer_t { edit, skip, quit };

answer_t ask(int n) {
    print("Edit message " + std::to_string(n + 1) + " [y/n/q]? ");
    std::string answer;
    try {
        if (edit_line(answer, ANSWER_MAX) < 0) return answer_t::quit;
    } catch (const interrupt_unwind_t&) {
        // Ctrl-C at the question ends the command as "q" would.
        return answer_t::quit;
    }
    if (answer.empty() || answer[0] == 'y') return answer_t::edit;
    if (answer[0] == 'q' || answer[0] == 'Q') return answer_t::quit;
    return answer_t::skip;
}

std::string edit_directory() {
    if (auto dir = get_var("tmpdir"); dir && !dir->empty()) return *dir;
    if (auto home = get_var("home"); home && !home->empty()) return *home;
    return platform::temp_dir();
}

// The new edit file, created exclusively and private to the user; *path gets its name.
// Empty after "can't create %s" and the system's error.
platform::file_t create_edit_file(std::string* path) {
    std::string dir = edit_directory();
    *path = dir + "/e_XXXXXX";
    platform::file_t file = platform::make_temp(*path, 0, "w+");
    if (const std::string last_resort = platform::temp_dir(); !file && dir != last_resort) {
        *path = last_resort + "/e_XXXXXX";
        file = platform::make_temp(*path, 0, "w+");
    }
    if (!file) sys_error("can't create " + *path);
    return file;
}

std::string editor_for(const std::string& name) {
    auto editor = get_var(!name.empty() && name[0] == 'v' ? "visual" : "editor");
    return editor && !editor->empty() ? *editor : DEFAULT_EDITOR;
}

// Runs the editor on the closed file. The editor's words come from the tokenizer; the
// file, a path the program made, is one more word in its host form.
void run_editor(const std::string& editor, argv_t command, const std::string& path) {
    command.push_back(platform::host_path(path));
    print("Starting \"" + editor + " " + path + "\"...\n");
    flags_guard_t getting(IS_GETTING);
    core_state.glob_flags |= IS_GETTING;
    run_dos_command(command);
}

// 0 when the message went through the editor (or was left for the file to be kept), -1
// when the edit file could not be made or filled.
int edit_one(int n, const std::string& editor) {
    std::string path;
    platform::file_t file = create_edit_file(&path);
    if (!file) return -1;
    print("editing message " + std::to_string(n + 1) + " ...");
    int lines = copy_msg(n, file.get(), UPDATE_STATUS);
    int err = errno;
    if (lines < 0 || file.close() != 0) {
        // A partial copy read back would cut the message short.
        if (lines >= 0) err = errno;
        print("\n");
        sys_error("can't write " + path, err);
        platform::remove_file(path);
        return -1;
    }
    print("(" + std::to_string(lines) + " lines)\n");
    std::optional<word_vec_t> words = mk_argv(editor, true);
    // An editor that cannot be split leaves the file for the user.
    if (!words || words->words.empty()) return 0;
    run_editor(editor, std::move(words->words), path);
    if (load_folder(path, LOAD_REPLACE, nullptr, n) == load_t::loaded)
        platform::remove_file(path);
    else
        // The message keeps its old text; the user's edits must not vanish unseen.
        print("edited text left in " + path + "\n");
    (void)mark_msg(n, 0, UNREAD);
    return 0;
}

}  // namespace

int edit_cmd(int argc, argv_t& argv, msg_list_t* list) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("edit_msg");
    if (core_state.glob_flags & READ_ONLY) {
        print("\"" + core_state.mailfile + "\" is read-only.\n");
        return -1;
    }
    if (get_msg_list(std::span<const std::string>(argv).subspan(1), list) < 0) return -1;
    std::string editor = editor_for(argv[0]);
    bool first = true;
    for (int i = 0; i < folder_state.msg_cnt(); ++i) {
        if (!list->test(static_cast<std::size_t>(i))) continue;
        if (!first) {
            answer_t a = ask(i);
            if (a == answer_t::quit) return 0;
            if (a == answer_t::skip) continue;
        }
        first = false;
        if (edit_one(i, editor) < 0) return -1;
    }
    return 0;
}

}  // namespace pelm
