#include "dos/print_cmd.h"

#include <cerrno>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/base.h"
#include "dos/always_ignore.h"
#include "folder/folder.h"
#include "pipe/pipe.h"
#include "platform/dos_support.h"
#include "settings/settings.h"

namespace pelm {
namespace {

constexpr char FORM_FEED = '\f';

struct print_options_t {
    std::uint32_t flags = 0;  // copy flags for the headers
    std::string printer;      // the printer name, "" for none
    std::size_t first = 1;    // the first word after the options
};

// 0 when the options are read, -1 after "specify printer!", 1 for an unknown letter (the
// caller shows the help).
int read_options(const argv_t& argv, print_options_t& opt) {
    std::size_t i = 1;
    for (; i < argv.size() && !argv[i].empty() && argv[i][0] == '-'; ++i) {
        const std::string& word = argv[i];
        for (std::size_t j = 1; j < word.size(); ++j) {
            char c = word[j];
            if (c == 'P' || c == 'd') {
                opt.printer = word.substr(j + 1);
                if (opt.printer.empty()) {
                    print("specify printer!\n");
                    return -1;
                }
                break;
            }
            if (c == 'h')
                opt.flags &= ~NO_IGNORE;
            else if (c == 'n')
                opt.flags |= NO_HEADER;
            else
                return 1;
        }
    }
    opt.first = i;
    return 0;
}

// Copies the messages of the list into the pipe, a form feed before all but the first,
// adding each index to *printed. 0, or the error number of a failed write.
int print_messages(std::FILE* out, const msg_list_t& list, std::uint32_t flags,
                   std::vector<int>* printed) {
    for (int i = 0; i < folder_state.msg_cnt(); ++i) {
        if (core_state.glob_flags & WAS_INTR) break;
        if (!list.test(static_cast<std::size_t>(i))) continue;
        if (!printed->empty() && std::fputc(FORM_FEED, out) == EOF) return errno;
        print("printing message " + std::to_string(i + 1) + "...");
        int lines = copy_msg(i, out, flags);
        if (lines < 0) {
            int err = errno;
            print("\n");
            return err;
        }
        print("(" + std::to_string(lines) + " lines)\n");
        printed->push_back(i);
    }
    return 0;
}

}  // namespace

int lpr_cmd(int, argv_t& argv, msg_list_t* list) {
    print_options_t opt;
    opt.flags = outside_header_flags("printer");
    opt.printer = get_var("printer").value_or("");
    if (int r = read_options(argv, opt); r != 0) return r < 0 ? -1 : cmd_help_for("lpr");
    if (get_msg_list(std::span<const std::string>(argv).subspan(opt.first), list) < 0) return -1;
    std::optional<std::string> print_cmd = get_var("print_cmd");
    // The printer name is one plain word of the command, whatever it holds.
    std::string command = print_cmd ? *print_cmd : "print -P" + platform::sh_word(opt.printer);

    pipe_t job(open_pipe(command, "w"));
    if (!job) {
        sys_error("cannot print");
        return -1;
    }
    std::vector<int> printed;
    int err;
    {
        interrupt_note_guard_t note_interrupts;
        err = print_messages(job.get(), *list, opt.flags, &printed);
        core_state.glob_flags &= ~WAS_INTR;
    }
    if (err != 0) {
        // Half a job never reaches the printer: the pipe is dropped unrun.
        sys_error("cannot print", err);
        return -1;
    }
    int status = -1;
    if (job.close(&status) == -1) {
        sys_error("cannot print");
        return -1;
    }
    if (status < 0) return -1;  // the interpreter could not start: nothing was printed
    std::string where =
        print_cmd ? "through \"" + *print_cmd + "\"" : "at \"" + opt.printer + "\"";
    // Only the print command knows whether the job reached the printer; a failed one
    // printed nothing we could count.
    if (status != 0) {
        print("cannot print " + where + ": exit status " + std::to_string(status) + "\n");
        return -1;
    }
    for (int i : printed) (void)set_msg_flags(i, PRINTED);
    if (!printed.empty()) core_state.glob_flags |= DO_UPDATE;
    std::size_t n = printed.size();
    print(std::to_string(n) + " message" + (n == 1 ? "" : "s") + " printed " + where + ".\n");
    return 0;
}

}  // namespace pelm
