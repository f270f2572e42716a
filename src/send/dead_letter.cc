// Ending a letter, and keeping an unsent one in the dead-letter file.
#include <cerrno>
#include <ctime>

#include "base/base.h"
#include "folder/folder.h"
#include "pipe/pipe.h"
#include "platform/platform.h"
#include "send/delivery.h"
#include "send/letter.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

// The letter with the header lines of the dead letter in front; false when a write failed.
bool write_dead_letter(std::FILE* out, std::FILE* letter) {
    // The separator goes first and the empty line last, so that what follows reads as the body of
    // one mailbox message.
    std::string head = separator_line();
    head += "From: " + core_state.login_name + "\nTo: " + send_state.to_list +
            "\nSubject: " + send_state.subject_buf + "\n";
    head += "Date: " + rfc_date(platform::now()) + "\n";
    if (!send_state.cc_list.empty()) head += "Cc: " + send_state.cc_list + "\n";
    if (!send_state.bcc_list.empty()) head += "Bcc: " + send_state.bcc_list + "\n";
    head += "\n";
    bool ok = std::fwrite(head.data(), 1, head.size(), out) == head.size();
    std::rewind(letter);
    std::string line;
    // Testing ok first stops the reading after a short write.
    while (ok && platform::read_line(letter, line, MAXLINELEN))
        ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    // read_line also ends on a read error, so ferror tells a complete copy from a cut one; the
    // extra newline sets this letter apart from the next one appended.
    return ok && std::ferror(letter) == 0 && std::fputc('\n', out) != EOF;
}

}  // namespace

bool dead_letter(int sig) {
    platform::file_t reopened;
    std::FILE* letter = send_state.letter_fp.get();
    if (!letter) {
        if (send_state.letter_file.empty()) {
            if (core_state.glob_flags & REDIRECT)
                print("input redirected -- can't save dead letter.\n");
            return true;
        }
        if (platform::file_access_host(send_state.letter_file, platform::ACCESS_READ) != 0)
            return true;
        reopened = platform::open_stream(send_state.letter_file, "r");
        if (!reopened) {
            sys_error("can't save dead letter from " + send_state.letter_file);
            return false;
        }
        letter = reopened.get();
    }
    (void)std::fflush(letter);
    std::fseek(letter, 0, SEEK_END);
    if (std::ftell(letter) < 2) return true;

    std::optional<std::string> v = get_var("dead");
    std::string name = v && !v->empty() ? *v : "~/dead.letter";
    bool ok = false;
    if (name[0] == '|') {
        pipe_t pipe(open_pipe(name.substr(1), "w"));
        if (!pipe) {
            sys_error("Can't run " + name.substr(1));
            return false;
        }
        ok = write_dead_letter(pipe.get(), letter);
        int status = -1;
        ok = pipe.close(&status) == 0 && status == 0 && ok;
        if (!ok) {
            // Only a command that took the whole letter and succeeded has kept it.
            print("can't save dead letter in " + name + "\n");
            return false;
        }
    } else {
        locked_file_t file = open_file(name, true);
        if (!file) return false;
        ok = write_dead_letter(file.get(), letter);
        int err = errno;
        if (close_lock(file) != 0) {
            err = errno;
            ok = false;
        }
        if (!ok) {
            sys_error("can't save dead letter in " + name, err);
            return false;
        }
    }
    print(std::string("Saved") + (sig > 0 ? " unfinished" : "") + " letter in " + name + ".\n");
    return true;
}

// The dead letter is written while the stream is still open, then the stream is closed, and only
// then is the file removed. For done, keep is false, so saved is true without a call to
// dead_letter.
void rm_edfile(rm_mode mode, int sig) {
    bool keep = mode == rm_mode::not_sent ||
                ((mode == rm_mode::quit || mode == rm_mode::abort) && !is_set("nosave"));
    bool saved = !keep || dead_letter(sig);
    if (send_state.letter_fp) (void)send_state.letter_fp.close();
    if (!send_state.letter_file.empty()) {
        // A letter the dead-letter file could not take stays where it is.
        if (saved)
            (void)platform::remove_file(send_state.letter_file);
        else
            print("Your letter is kept in " + send_state.letter_file + "\n");
        // With the name and the stream both gone, a later keep_letter_at_exit finds no letter and
        // does nothing.
        send_state.letter_file.clear();
    }
    core_state.glob_flags &= ~IS_GETTING;
    if (mode == rm_mode::not_sent) return;
    restore_letter_handlers();
    if (mode != rm_mode::abort) return;
    // The throw leaves this function at once, so the exit below is reached only without DO_SHELL.
    if (core_state.glob_flags & DO_SHELL) throw interrupt_unwind_t{sig};
    print("exiting\n");
    cleanup(1);
}

void keep_letter_at_exit(int sig) {
    if (send_state.letter_file.empty() && !send_state.letter_fp) return;
    rm_edfile(rm_mode::not_sent, sig);
}

}  // namespace pelm
