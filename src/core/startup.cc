// The start-up sequence and the command loop.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cmd/cmd.h"
#include "core/core.h"
#include "core/environment.h"
#include "core/options.h"
#include "dos/dos.h"
#include "folder/folder.h"
#include "platform/platform.h"
#include "send/send.h"
#include "settings/settings.h"
#include "term/term.h"
#include "text/text.h"
#include "view/view.h"

namespace pelm {
namespace {

// The history list's events as lines, oldest first, for the line editor's Up and Down.
std::vector<std::string> history_lines() {
    std::vector<std::string> lines;
    for (const history_event& ev : cmd_state.history.events) {
        std::string text;
        for (const std::string& w : ev.words) text += (text.empty() ? "" : " ") + w;
        lines.push_back(std::move(text));
    }
    return lines;
}

// Nothing to read and nothing to send: no folder and no addresses were named, and the
// system mailbox is empty or missing.
void leave_when_no_mail(bool named) {
    if (named) return;
    auto st = platform::file_status(core_state.spool_mailbox);
    if (!st || st->size == 0) {
        print("No mail for " + core_state.login_name + ".\n");
        flush_output();
        std::exit(0);
    }
}

// Later changes of directory must not lose the system mailbox, so its name is made
// absolute once, before anything opens it.
void make_spool_absolute() {
    std::string& box = core_state.spool_mailbox;
    if (is_absolute(box)) return;
    path_result_t expanded = getpath(box, path_need_t::may_be_new);
    if (expanded.kind == path_kind_t::error) {
        print_err(expanded.path + "\n");
        std::exit(1);
    }
    if (expanded.kind == path_kind_t::directory) {
        print_err("\"" + expanded.path + "\" is a directory.\n");
        std::exit(1);
    }
    auto cwd = get_var("cwd");
    if (!is_absolute(expanded.path) && cwd && !cwd->empty())
        box = *cwd + "/" + expanded.path;
    else
        box = expanded.path;
}

// The working copy m_<n>.tmp goes in tmpdir or home, and only when neither will take it
// in the system's temporary directory.
void create_working_copy() {
    const int first = platform::process_id();
    const std::string last_resort = platform::temp_dir();
    std::string dir = last_resort;
    if (auto v = get_var("tmpdir"); v && !v->empty())
        dir = *v;
    else if (auto h = get_var("home"); h && !h->empty())
        dir = *h;
    if (create_working_copy_in(dir, first)) return;
    if (dir != last_resort && create_working_copy_in(last_resort, first)) return;
    int err = errno;
    sys_error("Can't create tempfile " + last_resort + "/m_" + std::to_string(first) + ".tmp",
              err);
    cleanup(0);
}

// Sends the letter the command line asked for; without a shell or a folder to go on to,
// the program ends, with status 1 when the letter was not sent.
void send_from_command_line(const std::vector<std::string>& words, std::size_t first_address) {
    argv_t mail = sending_words(core_state.option_record, words, first_address);
    // exec_argv is the jump point: an interrupt while composing abandons only the letter.
    int result = exec_argv(static_cast<int>(mail.size()), mail, nullptr);
    if ((core_state.glob_flags & DO_SHELL) || !core_state.mailfile.empty()) return;
    if (!(core_state.glob_flags & REDIRECT)) platform::console_cooked();
    flush_output();
    std::exit(result < 0 ? 1 : 0);
}

// quiet suppresses the banner when set without a value or when it holds the word
// "startup" set off by blanks or commas.
bool quiet_about_startup() {
    auto quiet = get_var("quiet");
    return quiet && glob_match(*quiet, "{,{,*[ \\,]}startup{,[ \\,]*}}");
}

// What the interactive shell needs before its loop: the working copy, the folder and the
// -F file.
void open_folder_for_the_shell() {
    const option_record_t& opt = core_state.option_record;
    if ((core_state.glob_flags & REDIRECT) && !(!opt.source_file.empty() && opt.exit_after_source)) {
        print("You can't redirect input unless you're sending mail.\n");
        print("If you want to run a shell with redirection, use \"-i\"\n");
        cleanup(0);
    }
    if (core_state.mailfile.empty()) {
        // Only the system mailbox chosen by default is checked for mail: a folder named
        // with -f opens even when the system mailbox is empty.
        core_state.mailfile = core_state.spool_mailbox;
        auto st = platform::file_status(core_state.mailfile);
        if ((!st || st->size == 0) && !(core_state.glob_flags & DO_SHELL)) {
            print("No mail in " + core_state.mailfile + ".\n");
            platform::console_cooked();
            flush_output();
            std::exit(0);
        }
    }
    if (!opt.hdrs_only_given) core_state.glob_flags |= IGN_SIGS;
    // Caught before the working copy exists, so that a termination request never leaves
    // it behind: the request waits for the next poll point, and cleanup removes the copy.
    platform::signals_install(&core_state.glob_flags, IGN_SIGS);
    platform::set_poll_hook(check_signals);
    create_working_copy();
    if (!opt.hdrs_only_given && !(!opt.source_file.empty() && opt.exit_after_source) &&
        !quiet_about_startup())
        print(version_text() + ": Type '?' for help.\n");
    {
        // The folder name goes over as one word, whatever characters it holds.
        argv_t words{"folder"};
        for (std::size_t at = 0; at < opt.folder_flags.size();) {
            std::size_t end = opt.folder_flags.find(' ', at);
            if (end == std::string::npos) end = opt.folder_flags.size();
            if (end > at) words.push_back(opt.folder_flags.substr(at, end - at));
            at = end + 1;
        }
        words.push_back(core_state.mailfile);
        command_handler folder = find_command("folder");
        if (folder && folder(static_cast<int>(words.size()), words, nullptr) == -1 &&
            !(core_state.glob_flags & DO_SHELL)) {
            core_state.glob_flags &= ~IGN_SIGS;
            cleanup(0);
        }
    }
    if (opt.hdrs_only_given) {
        // -H: the summaries of the selection, and nothing else.
        if (auto vec = make_command("headers " + opt.hdrs_only, nullptr); vec && vec->argc > 0)
            (void)headers_cmd(vec->argc, vec->words, nullptr);
        cleanup(0);
    }
    core_state.glob_flags |= DO_SHELL;
    if (!opt.source_file.empty()) {
        argv_t source_words{"source", opt.source_file};
        (void)source_cmd(2, source_words, nullptr);
        if (opt.exit_after_source) cleanup(0);
    }
}

}  // namespace

std::string prog_name_of(std::string_view argv0) {
    auto slash = argv0.rfind('/');
    if (slash != std::string_view::npos) return std::string(argv0.substr(slash + 1));
    auto backslash = argv0.rfind('\\');
    if (backslash != std::string_view::npos) return std::string(argv0.substr(backslash + 1));
    return std::string(argv0);
}

argv_t sending_words(const option_record_t& opt, const std::vector<std::string>& words,
                     std::size_t first_address) {
    argv_t mail{"mail"};
    if (opt.flags & OPT_VERBOSE) mail.push_back("-v");
    if (!opt.subject.empty()) {
        mail.push_back("-s");
        mail.push_back(opt.subject);
    }
    for (const auto& [letter, list] : {std::pair{"-c", opt.cc}, std::pair{"-b", opt.bcc}}) {
        if (list.empty()) continue;
        std::string fixed = list;
        fix_up_addr(&fixed);
        mail.push_back(letter);
        mail.push_back(fixed);
    }
    if (opt.flags & OPT_AUTOSEND_UNEDITED) mail.push_back("-u");
    if (opt.flags & OPT_AUTOSEND) mail.push_back("-U");
    if (!opt.draft.empty()) {
        if (!(opt.flags & OPT_AUTOSEND)) mail.push_back("-E");
        mail.push_back("-h");
        mail.push_back(opt.draft);
    }
    // Each word is one recipient: joined with blanks, "Ann <ann@x>" followed by "bob"
    // would read as one address with a trailing word, and bob would get nothing.
    std::string addresses;
    for (std::size_t i = first_address; i < words.size(); ++i)
        addresses += (addresses.empty() ? "" : ", ") + words[i];
    if (first_address < words.size()) {
        fix_up_addr(&addresses);
        mail.push_back(addresses);
    }
    return mail;
}

void pelm_main(int argc, char** argv) {
    install_services();
    // A closed standard descriptor would be taken by the first file opened: commands read
    // from the working copy, messages written into it.
    if (platform::open_standard_descriptors() != 0) {
        sys_error("/dev/null");
        std::exit(1);
    }
    platform::console_init();
    init_text();
    // Displays and quotations copy a message as the reader sees it, which the view knows.
    folder_state.shown_source = shown_text;
    // The handlers run command lines, expand words and find commands through the seam.
    install_command_language();
    core_state.prog_name = prog_name_of(argc > 0 ? argv[0] : "pelm");
    if (!platform::stdin_is_tty()) core_state.glob_flags |= REDIRECT;
    answer_help_or_version(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    init_env();
    core_state.default_help_path = core_state.lib_dir + "/cmd_help";
    cmd_line("set cmd_help");
    core_state.mailfile.clear();  // init_env chose spool_mailbox

    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    leave_when_no_mail(preparse_options(words) != 0);
    std::size_t first_address = parse_options(words);
    set_cwd();
    const option_record_t& options = core_state.option_record;
    if (!options.init_file.empty()) cmd_line(source_command_line(options.init_file));
    if (options.init_level > 0) cmd_line(source_command_line(core_state.lib_dir + "/pelm.rc"));
    if (options.init_level > -1) {
        // No words at all: the user's own init file, and nothing said when there is none.
        argv_t none;
        (void)source_cmd(0, none, nullptr);
    }
    core_state.mailfile = core_state.option_record.folder;
    make_spool_absolute();
    // Caught before any letter is written, redirected input too, so that a termination
    // request while sending keeps the letter as a dead letter and leaves no temp file.
    platform::signals_install(&core_state.glob_flags, IGN_SIGS);
    platform::set_poll_hook(check_signals);
    // In echo mode (-e) the console keeps its own mode and echo throughout.
    if (platform::stdin_is_tty() && !(core_state.glob_flags & ECHO_FLAG)) platform::console_raw();
    if (core_state.glob_flags & IS_SENDING) send_from_command_line(words, first_address);
    core_state.glob_flags &= ~IS_SENDING;
    follow_window();

    try {
        open_folder_for_the_shell();
    } catch (const interrupt_unwind_t& unwind) {
        // Only -S lets an interrupt unwind this early, and no command loop runs yet.
        print("exiting\n");
        cleanup(unwind.sig);
    }
    main_loop();
}

void main_loop() {
    word_vec_t prev_words;
    platform::signals_install(&core_state.glob_flags, IGN_SIGS);
    platform::set_poll_hook(check_signals);
    core_state.glob_flags &= ~IGN_SIGS;
    if (settings_state.history_size == 0) settings_state.history_size = 1;
    for (;;) {
        try {
            // An interrupt that stopped a listing ends with the command: left set, it would
            // end the line read below at once, as if the input had ended.
            core_state.glob_flags &= ~WAS_INTR;
            core_state.msg_list.reset();
            follow_window();
            (void)check_new_mail();
            print(format_prompt(settings_state.prompt_format));
            std::string line;
            bool too_long = false;
            int n = edit_command_line(line, MAXPROMPTLINE, &too_long, history_lines());
            // The window may have changed while the line was typed.
            follow_window();
            if (too_long) {
                // Running what fitted would run a different command from the one typed.
                print("Command line too long (more than " + std::to_string(MAXPROMPTLINE) +
                      " characters): not run.\n");
                if (n >= 0) continue;
            }
            if (n < 0) {
                auto eof_cmd = get_var("ignoreeof");
                if (platform::stdin_is_tty() && eof_cmd) {
                    // Ctrl-D shows nothing: what follows starts a line of its own.
                    if (term_state.keyboard_end) print("\n");
                    if (eof_cmd->empty()) continue;
                    line = *eof_cmd;
                } else {
                    print("\n");
                    flush_output();
                    // Ctrl-D at a terminal ended no input: a refused update goes on.
                    bool more_input = term_state.keyboard_end;
                    argv_t quit_words;
                    quit_cmd(0, quit_words, &core_state.msg_list);
                    if (more_input) continue;
                    // The write-back failed or was refused, and no input is left to
                    // settle it: leave, keeping the working copy (it names itself).
                    // Read-only, it never received the folder's text.
                    if (!(core_state.glob_flags & READ_ONLY)) core_state.keep_tempfile = true;
                    cleanup(1);
                }
            }
            std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos) {
                auto nl = get_var("newline");
                if (!nl) {
                    // The next-message command itself: no command alias stands in for it.
                    argv_t no_words;
                    (void)readmsg(0, no_words, &core_state.msg_list);
                    continue;
                }
                if (nl->empty()) continue;
                line = *nl;
            } else {
                line.erase(0, start);
            }
            auto vec = make_command(line, &prev_words);
            if (!vec) continue;
            add_history(prev_words.words);
            if (take_print_only()) continue;
            if (vec->argc >= 0) do_command(std::move(*vec), &core_state.msg_list);
        } catch (const interrupt_unwind_t&) {
            // Back at the top of the loop: the command was abandoned.
        }
    }
}

}  // namespace pelm
