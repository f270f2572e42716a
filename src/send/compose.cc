#include "send/compose.h"

#include <cerrno>

#include "base/base.h"
#include "folder/folder.h"
#include "folder/reply_to.h"
#include "platform/platform.h"
#include "send/delivery.h"
#include "send/letter.h"
#include "send/out_headers.h"
#include "send/reply_cmd.h"
#include "send/tilde.h"
#include "settings/settings.h"
#include "text/text.h"
#include "term/term.h"
#include "text/text.h"

namespace pelm {
namespace {

// What the options of the mail command gathered.
struct mail_options_t {
    std::uint32_t flags = 0;
    std::uint32_t flags2 = 0;
    msg_list_t include;           // the messages to include or forward
    std::string subject;          // -s
    std::optional<std::string> cc, bcc;  // -c, -b
    std::optional<std::string> route;    // -r of a reply
    // Equals argv.size() when no recipient was given; join_from then yields an empty text.
    std::size_t first_recipient = 0;     // index of the first recipient word
};

bool flag(std::uint32_t bit) { return (core_state.glob_flags & bit) != 0; }

void append_list(std::string* list, std::string more) {
    fix_up_addr(&more);
    if (more.empty()) return;
    if (!list->empty()) *list += ", ";
    *list += more;
}

std::string join_from(const argv_t& argv, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < argv.size(); ++i) text += (text.empty() ? "" : " ") + argv[i];
    return text;
}

// -f, -i, -I: the message list after the letter (rest of the word, else the following
// words). *next receives the word to go on with; false after a message.
bool take_include_list(const argv_t& argv, std::size_t i, std::size_t j, msg_list_t* list,
                       std::size_t* next, bool* word_done) {
    if (folder_state.msg_cnt() <= 0) {
        print("No message to include!\n");
        return false;
    }
    const std::string& word = argv[i];
    std::vector<std::string> words;
    if (j + 1 < word.size())
        words.push_back(word.substr(j + 1));
    else
        words.assign(argv.begin() + static_cast<long>(i) + 1, argv.end());
    int used = get_msg_list(words, list);
    if (used < 0) return false;
    *word_done = used > 0;
    *next = (j + 1 < word.size()) ? i + 1 : i + 1 + static_cast<std::size_t>(used);
    return true;
}

// The options of the mail command, processed left to right. -1 after a message, 1 when
// the help was shown, 0 to go on.
int parse_mail_options(const argv_t& argv, bool reply, mail_options_t* o) {
    std::size_t i = 1;
    // The first word that is empty or lacks a leading dash ends the options. A lone "-" has no
    // letters to process and is passed over.
    while (i < argv.size() && !argv[i].empty() && argv[i][0] == '-') {
        const std::string& word = argv[i];
        std::size_t next = i + 1;
        // Only the presence of a following word counts, not its look: "-s -v" makes "-v" the
        // subject.
        bool has_arg = i + 1 < argv.size();
        for (std::size_t j = 1; j < word.size(); ++j) {
            char c = word[j];
            bool word_done = false;
            switch (c) {
            case 'b':
            case 'c':
            case 'H':
            case 'h':
                if (!has_arg) {
                    print(c == 'b'   ? "Must specify blind-carbon list\n"
                          : c == 'c' ? "Must specify carbon-copy list\n"
                          : c == 'H' ? "Must specify a file\n"
                                     : "Must specify a file containing headers\n");
                    return -1;
                }
                // The argument is the next word, so the scan of this one stops here: in "-vc ann",
                // v is handled first, then c takes ann and next skips both words.
                next = i + 2;
                word_done = true;
                if (c == 'b' || c == 'c') {
                    std::string l = argv[i + 1];
                    fix_up_addr(&l);
                    (c == 'b' ? o->bcc : o->cc) = l;
                } else if (c == 'H') {
                    send_state.draft_file = argv[i + 1];
                } else {
                    send_state.headers_file = argv[i + 1];
                    // Dropping REDIRECT keeps mail_someone from reading the letter off standard
                    // input; it is composed from the headers file instead, and SEND_NOW sends it
                    // without an editing session.
                    if (flag(REDIRECT)) {
                        core_state.glob_flags &= ~REDIRECT;
                        o->flags |= SEND_NOW;
                    }
                    o->flags |= EDIT_HDRS;
                }
                break;
            case 'E': o->flags |= EDIT_HDRS; break;
            case 'e': o->flags |= EDIT; break;
            case 'F': o->flags |= DO_FORTUNE; break;
            case 'U': o->flags |= SEND_NOW; break;
            // Sending from the command line passes its -v on: report the sending.
            case 'v': o->flags |= VERBOSE; break;
            // Undoes what do_mail preset from autosign and fortune, as well as an earlier -F.
            // Order matters: "-F -u" ends without a fortune, "-u -F" with one.
            case 'u': o->flags &= ~(SIGN | DO_FORTUNE); break;
            case 'f':
            case 'i':
            case 'I':
                // INCLUDE, INCLUDE_H and FORWARD exclude one another, so each letter clears the
                // other two and the last one given wins. A forward starts out as sent at once;
                // settle_edit_flags takes that back if -e is also present.
                if (c == 'f') o->flags = (o->flags | FORWARD | SEND_NOW) & ~(INCLUDE | INCLUDE_H);
                if (c == 'i') o->flags = (o->flags | INCLUDE) & ~(INCLUDE_H | FORWARD);
                if (c == 'I') o->flags = (o->flags | INCLUDE_H) & ~(INCLUDE | FORWARD);
                if (!take_include_list(argv, i, j, &o->include, &next, &word_done)) return -1;
                break;
            case 's':
                if (has_arg) {
                    o->subject = argv[i + 1];
                    next = i + 2;
                    word_done = true;
                } else {
                    o->flags2 |= ASK_SUBJECT;
                }
                break;
            case 'r':
                if (!reply) {
                    print("r: unknown option\n\n");
                    return -1;
                }
                // The route of a reply belongs to the reply commands.
                if (has_arg) o->route = argv[i + 1];
                next = has_arg ? i + 2 : i + 1;
                word_done = true;
                break;
            case '?':
                (void)cmd_help_for("mail");
                // do_mail turns this 1 into a plain success and composes nothing.
                return 1;
            default:
                print(std::string(1, c) + ": unknown option\n\n");
                return -1;
            }
            if (word_done) break;
        }
        i = next;
    }
    o->first_recipient = i;
    return 0;
}

// After the options: forwarding with editing, sending at once, autoedit.
bool settle_edit_flags(std::uint32_t* flags) {
    // "-e -f 1" arrives with FORWARD, EDIT and SEND_NOW and loses SEND_NOW, so it is edited first.
    // "-f 1" alone keeps SEND_NOW and takes the second branch, which is why autoedit has no effect
    // on it.
    if ((*flags & FORWARD) && (*flags & EDIT)) {
        *flags &= ~SEND_NOW;
    } else if (*flags & SEND_NOW) {
        // A forward sent at once has its text: the forwarded messages.
        if (!(*flags & FORWARD) && !send_state.headers_file && !send_state.draft_file) {
            print("Can't send immediately without draft file.\n");
            return false;
        }
        *flags &= ~EDIT;
    } else if (is_set("autoedit")) {
        *flags |= EDIT;
    }
    return true;
}

// The subject of a forward: the current message's own.
std::string forwarded_subject() {
    if (folder_state.current_msg < 0) return "";
    return shown_header_text(folder_state.current_msg,
                             header_field(folder_state.current_msg, "subject").value_or(""));
}

// Asks for the headers not given with the command.
void ask_headers() {
    std::uint32_t& flags = send_state.send_flags;
    bool ask_to = send_state.to_list.empty();
    std::string to = set_header("To: ", send_state.to_list, ask_to);
    if (ask_to) (void)take_typed_list(&send_state.to_list, to);
    if (send_state.to_list.empty() && (flags & FORWARD) && (flags & SEND_NOW)) {
        flags &= ~SEND_NOW;
        print("(You must add a To: address.)\n");
    }
    bool ask_subject = (send_state.send_flags2 & ASK_SUBJECT) != 0;
    if (!(flags & FORWARD) && (!send_state.subject_buf.empty() || ask_subject)) {
        send_state.subject_buf =
            set_header("Subject: ", send_state.subject_buf, send_state.subject_buf.empty() && ask_subject);
    }
    if (!send_state.cc_list.empty() || ((flags & EDIT_HDRS) && is_set("askcc"))) {
        bool ask_cc = send_state.cc_list.empty();
        std::string cc = set_header("Cc: ", send_state.cc_list, ask_cc);
        if (ask_cc && !cc.empty()) (void)take_typed_list(&send_state.cc_list, cc);
    }
    if (!send_state.bcc_list.empty()) print("Bcc: " + send_state.bcc_list + "\n");
    print("\n");
}

// Standard input is the letter: it goes into a letter file first, so that a letter the
// transport refuses is kept as a dead letter like any other.
int send_redirected() {
    if (!create_letter_file(letter_dir())) {
        sys_error("can't create " + letter_dir() + "/ed_pelm.tmp");
        return -1;
    }
    {
        // A termination request while the letter comes in keeps what came as a dead letter.
        flags_guard_t getting(IS_GETTING);
        core_state.glob_flags |= IS_GETTING;
        std::string line;
        while (platform::read_line(stdin, line, MAXLINELEN))
            (void)std::fwrite(line.data(), 1, line.size(), send_state.letter_fp.get());
        (void)std::fflush(send_state.letter_fp.get());
        // A signal also ends the reading: it is acted on here, before anything is sent.
        check_signals();
    }
    int result = send_letter();
    if (result < 0) {
        print("Message not sent!\n");
        rm_edfile(rm_mode::not_sent);
    }
    return result == 0 ? 0 : -1;
}

// The letter's interrupt handling ends with the letter, whichever way it ends.
struct letter_handlers_guard_t {
    letter_handlers_guard_t() { install_letter_handlers(); }
    ~letter_handlers_guard_t() { restore_letter_handlers(); }
    // A copy would run the destructor a second time and restore the handlers while the letter is
    // still being edited.
    letter_handlers_guard_t(const letter_handlers_guard_t&) = delete;
    letter_handlers_guard_t& operator=(const letter_handlers_guard_t&) = delete;
};

bool create_in_letter_dir() {
    std::string dir = letter_dir();
    if (create_letter_file(dir)) return true;
    if (const std::string last_resort = platform::temp_dir(); dir != last_resort) {
        dir = last_resort;
        if (create_letter_file(dir)) return true;
    }
    sys_error("can't create " + dir + "/ed_pelm.tmp");
    return false;
}

// Step by step, what goes into the letter file before the user types.
bool prepare_letter(const msg_list_t& list, bool* has_text) {
    std::uint32_t& flags = send_state.send_flags;
    // The edit_hdrs setting is ignored for a forward sent at once, since nobody will edit its
    // headers; an explicit EDIT_HDRS flag still counts.
    bool forward_now = (flags & FORWARD) && (flags & SEND_NOW);
    if ((flags & EDIT_HDRS) || (is_set("edit_hdrs") && !forward_now)) {
        // Makes the setting look like the option from here on: write_headers receives the flag,
        // and verify_letter later skips its own Cc question because of it.
        flags |= EDIT_HDRS;
        *has_text = send_state.headers_file.has_value();
        if (write_headers(nullptr, {send_state.letter_fp.get()}, flags, send_state.send_flags2) < 0)
            return false;
    }
    if (send_state.draft_file) {
        // The name is taken out of send_state before the copy, so the draft goes into one letter
        // file only, even when compose_letter runs once per forwarded message.
        std::string draft = *send_state.draft_file;
        send_state.draft_file.reset();
        (void)file_copy(draft, send_state.letter_fp.get(), "r");
        *has_text = true;
    }
    if (flags & (INCLUDE | INCLUDE_H | FORWARD)) {
        // An edited forward gets marker lines and a blank line after each message, to set the
        // messages apart from what the user types. One sent at once gets neither, so nothing is
        // added around the copied message.
        bool markers = (flags & FORWARD) && !forward_now;
        include_msgs(list, inclusion_flags(flags & (INCLUDE | INCLUDE_H | FORWARD)), markers,
                     (flags & FORWARD) ? "forwarding" : "including", !forward_now);
    }
    if (flag(WARNING)) {
        const std::string& esc = settings_state.escape_string;
        if (get_var("escape") && esc != "~")
            print(std::string("(escape character is set to `") + esc[0] + "')\n");
        // A wrap column of 0 gives no warning; 15, for example, does.
        int wrap = settings_state.wrap_column;
        if (wrap != 0 && wrap < 20)
            print("(warning: wrapping only " + std::to_string(wrap) + " columns from the left!)\n");
    }
    return true;
}

std::string default_editor() {
    // visual takes precedence over editor, and a variable that is set but empty counts as unset.
    for (const char* name : {"visual", "editor"})
        if (std::optional<std::string> v = get_var(name); v && !v->empty()) return *v;
    return "e";
}

// Reads lines until the letter ends. Input that ends for good (not a terminal) while the
// letter cannot be sent keeps the letter as a dead letter instead of asking forever.
int editing_loop() {
    int result = 1;
    bool verified = false;
    for (;;) {
        try {
            core_state.glob_flags |= IS_GETTING;
            bool got_line = false;
            std::string line;
            result = 1;
            while (edit_line(line, MAXLINELEN) >= 0) {
                got_line = true;
                (void)check_new_mail();
                result = add_to_letter(line);
                if (result < 1) break;
                line.clear();
            }
            if (result == 1) result = 0;
            if (result < 0) break;
            if (!got_line && verified && !platform::stdin_is_tty()) {
                rm_edfile(rm_mode::not_sent);
                result = -1;
                break;
            }
            verified = true;
            int verdict = verify_letter();
            if (verdict == 1) result = -1;
            if (verdict >= 0) break;
        } catch (const letter_restart_t&) {
            verified = false;
        }
    }
    core_state.glob_flags &= ~IS_GETTING;
    return result;
}

}  // namespace

std::uint32_t inclusion_flags(std::uint32_t how, bool escape_forward) {
    if (escape_forward) return word_in_var("alwaysignore", "forward") ? 0u : std::uint32_t{NO_IGNORE};
    // Quoted text is what the reader saw; a forward carries the message as stored.
    if (how & INCLUDE) return DECODED | INDENT | NO_HEADER;
    if (how & INCLUDE_H)
        return DECODED | INDENT |
               (word_in_var("alwaysignore", "include") ? 0u : std::uint32_t{NO_IGNORE});
    bool now = (send_state.send_flags & SEND_NOW) != 0;
    return (now || !word_in_var("alwaysignore", "forward")) ? std::uint32_t{FORWARD} : 0u;
}

void include_msgs(const msg_list_t& list, std::uint32_t copy_flags, bool forward_markers,
                  const char* verb, bool blank_after) {
    std::FILE* out = send_state.letter_fp.get();
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!list.test(static_cast<std::size_t>(n))) continue;
        std::string from = forward_markers ? reply_to(n, false) : "";
        if (forward_markers) std::fputs(("--- Forwarded mail from " + from + "\n\n").c_str(), out);
        print(std::string(verb) + " message " + std::to_string(n + 1) + " ... ");
        flush_output();
        int lines = copy_msg(n, out, copy_flags);
        print("(" + std::to_string(lines) + " lines)\n");
        (void)mark_msg(n, 0, UNREAD);
        if (forward_markers)
            std::fputs(("\n--- End of forwarded message from " + from + "\n").c_str(), out);
        if (blank_after) std::fputs("\n", out);
    }
    (void)std::fflush(out);
}

int edit_letter(const std::string& editor, bool announce) {
    // The editor setting may carry arguments: a two-word command becomes two words here, and the
    // file name is added as the third.
    std::optional<word_vec_t> vec = mk_argv(editor, false);
    if (!vec || vec->words.empty()) {
        print("Unable to start \"" + editor + "\"\n");
        // Not being able to start an editor is no failure of the letter: 0 lets compose_letter go
        // on to editing by lines.
        return 0;
    }
    argv_t words = vec->words;
    // The editor gets the host's name of the file the program made.
    words.push_back(platform::host_path(send_state.letter_file));
    if (announce) print("Starting \"" + words[0] + "\"...\n");
    (void)send_state.letter_fp.close();
    // The stream is closed before the editor runs and opened anew afterwards, so the editor can
    // rewrite the file and later writes do not go through a stale handle.
    run_dos_command(words);
    if (!reopen_letter()) {
        sys_error("can't reopen " + send_state.letter_file);
        return -1;
    }
    // Lines typed after the editor must follow the edited text.
    std::fseek(send_state.letter_fp.get(), 0, SEEK_END);
    return 0;
}

int add_to_letter(const std::string& line) {
    // The count of interrupts starts over with each line that is entered.
    send_state.interrupt_count = 0;
    std::FILE* f = send_state.letter_fp.get();
    // Other steps may have moved the file position, so each line first goes back to the end;
    // otherwise it could overwrite earlier text.
    if (f) std::fseek(f, 0, SEEK_END);
    if (line == "." && is_set("dot")) return 0;
    const std::string& esc = settings_state.escape_string;
    // Only the first character of the escape string is compared. An empty line or an empty escape
    // string makes the line plain text, which also keeps both [0] accesses within their strings.
    if (line.empty() || esc.empty() || line[0] != esc[0]) {
        std::string text = line + "\r\n";
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0)
            sys_error("can't write " + send_state.letter_file);
        return 1;
    }
    return tilde_escape(line);
}

int verify_letter() {
    if (send_state.send_flags & FORWARD) {
        int sent = send_letter();
        if (sent < 0) {
            print("Message not sent!\n");
            return -1;
        }
        core_state.glob_flags &= ~IS_GETTING;
        return sent;
    }
    if (!flag(REDIRECT) && !send_state.to_list.empty()) {
        if (!(send_state.send_flags & EDIT_HDRS) && is_set("askcc")) {
            std::string cc = set_header("Cc: ", send_state.cc_list, true);
            (void)take_typed_list(&send_state.cc_list, cc);
        }
        bool tilde_v = send_state.cc_list.rfind("~v", 0) == 0;
        if (tilde_v) send_state.cc_list.clear();
        while (tilde_v || is_set("verify")) {
            print("send, continue editing, discard [s,c,d]? ");
            flush_output();
            std::string answer;
            if (edit_line(answer, MAXLINELEN) < 0) {
                print("\n");
                if (platform::stdin_is_tty()) continue;
                // The input is gone for good: nobody can answer, so nothing is sent and
                // the letter is kept.
                rm_edfile(rm_mode::not_sent);
                return 1;
            }
            char c = answer.empty() ? '\0' : static_cast<char>(answer[0] | 0x20);
            if (c == 'd') {
                rm_edfile(rm_mode::quit);
                return 0;
            }
            if (c == 'c') {
                print("(continue editing letter)\n");
                return -1;
            }
            if (c == 's') break;
        }
    }
    int sent = send_letter();
    if (sent >= 0) return sent;
    if (!(send_state.send_flags & SEND_NOW)) print("(continue)\n");
    return -1;
}

int compose_letter(const msg_list_t& list) {
    if (!create_in_letter_dir()) return -1;
    letter_handlers_guard_t handlers;
    bool has_text = false;
    if (!prepare_letter(list, &has_text)) {
        rm_edfile(rm_mode::done);
        return -1;
    }
    std::uint32_t& flags = send_state.send_flags;
    // A forward that is edited is an ordinary letter once the messages are in it: sent
    // with Resent- lines and no blank line, its markers would land in the header block.
    if ((flags & FORWARD) && !(flags & SEND_NOW) && !(flags & EDIT)) flags &= ~FORWARD;
    if (flags & EDIT) {
        if (edit_letter(default_editor(), true) < 0) return -1;
        flags &= ~(EDIT | FORWARD);
        print("(continue editing letter or ^D to send)\n");
    } else if (flags & SEND_NOW) {
        int result = -1;
        try {
            result = verify_letter();
        } catch (const letter_restart_t&) {
            result = -1;
        }
        if (result >= 0) {
            // 1: the transport failed and the letter is already kept.
            rm_edfile(rm_mode::done);
            return result == 0 ? 0 : -1;
        }
        // No one is editing this letter: one that cannot go is kept, not dropped.
        rm_edfile((flags & FORWARD) ? rm_mode::abort : rm_mode::not_sent);
        return -1;
    } else if (has_text) {
        print("(continue editing or ^D to send)\n");
    }
    return editing_loop();
}

int mail_someone(const std::string& to, const std::string& subject, const std::string& cc,
                 const std::string& bcc, std::uint32_t send_flags, std::uint32_t send_flags2,
                 const msg_list_t& list) {
    send_state.send_flags = send_flags;
    send_state.send_flags2 = send_flags2;
    struct buffer_arg_t {
        std::string* buffer;
        const std::string& value;
        bool clears;
    };
    for (buffer_arg_t b : {buffer_arg_t{&send_state.to_list, to, false},
                           buffer_arg_t{&send_state.subject_buf, subject, false},
                           buffer_arg_t{&send_state.cc_list, cc, true},
                           buffer_arg_t{&send_state.bcc_list, bcc, true}}) {
        if (b.value.empty()) {
            if (b.clears) b.buffer->clear();
        } else if (b.buffer->empty()) {
            *b.buffer = b.value;
            // Recipient lists stay whole: sending refuses one that is too long.
            if (b.buffer == &send_state.subject_buf) limit_text(b.buffer);
        }
    }
    if (flag(REDIRECT)) return send_redirected();
    if (!send_state.headers_file) ask_headers();
    if ((send_state.send_flags & FORWARD) && (send_state.send_flags & SEND_NOW)) {
        for (int n = 0; n < folder_state.msg_cnt(); ++n) {
            if (!list.test(static_cast<std::size_t>(n))) continue;
            msg_list_t one;
            one.set(static_cast<std::size_t>(n));
            if (compose_letter(one) < 0) return -1;
            (void)set_msg_flags(n, FORWARD);
            if (!flag(READ_ONLY)) core_state.glob_flags |= DO_UPDATE;
        }
        return 0;
    }
    return compose_letter(list);
}

int do_mail(int argc, argv_t& argv, msg_list_t* list) {
    (void)argc;
    if (flag(IS_GETTING)) {
        print("You must finish the letter you are editing first.\n");
        return -1;
    }
    if (flag(DO_PIPE)) {
        print("You can't pipe through the mail command.\n");
        return -1;
    }
    send_state.draft_file.reset();
    send_state.headers_file.reset();
    char first = argv[0].empty() ? 'm' : argv[0][0];
    bool reply = first == 'r' || first == 'R';
    mail_options_t o;
    if ((flag(IS_PIPE) || (reply && is_set("autoinclude"))) && list) {
        o.flags |= INCLUDE;
        o.include = *list;
    }
    if (is_set("autosign")) o.flags |= SIGN;
    if (is_set("fortune")) o.flags |= DO_FORTUNE;
    if (int r = parse_mail_options(argv, reply, &o); r != 0) return r > 0 ? 0 : -1;
    if (!settle_edit_flags(&o.flags)) return -1;

    for (std::string* b : {&send_state.to_list, &send_state.cc_list, &send_state.subject_buf,
                           &send_state.bcc_list, &send_state.in_reply_to_buf,
                           &send_state.references_buf})
        b->clear();
    bool forward_edit = (o.flags & FORWARD) && (o.flags & EDIT);
    if (reply && list) gather_reply(*list, first == 'R', o.route);
    bool reply_subject = reply && !(o.flags2 & ASK_SUBJECT);
    if (reply_subject) {
        send_state.subject_buf = !o.subject.empty() ? o.subject
                                 : folder_state.current_msg >= 0
                                     ? subject_to(folder_state.current_msg).value_or("")
                                     : "";
        limit_text(&send_state.subject_buf);
    } else if (forward_edit) {
        o.flags2 &= ~ASK_SUBJECT;
        send_state.subject_buf = o.subject.empty() ? forwarded_subject() : o.subject;
        limit_text(&send_state.subject_buf);
    } else if (!(o.flags2 & ASK_SUBJECT) && !(o.flags & FORWARD) &&
               (is_set("ask") || is_set("asksub"))) {
        o.flags2 |= ASK_SUBJECT;
    }
    append_list(&send_state.to_list, join_from(argv, o.first_recipient));
    if (o.cc) append_list(&send_state.cc_list, *o.cc);
    rm_redundant_addrs(&send_state.to_list, &send_state.cc_list);
    if (o.bcc) send_state.bcc_list = *o.bcc;
    std::string subject = forward_edit || reply_subject ? send_state.subject_buf : o.subject;
    return mail_someone(send_state.to_list, subject, send_state.cc_list, send_state.bcc_list,
                        o.flags, o.flags2, o.include);
}

}  // namespace pelm
