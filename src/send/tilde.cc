#include "send/tilde.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "folder/folder.h"
#include "pipe/pipe.h"
#include "platform/platform.h"
#include "send/compose.h"
#include "send/delivery.h"
#include "send/letter.h"
#include "send/out_headers.h"
#include "send/signature.h"
#include "settings/settings.h"
#include "text/text.h"
#include "view/view.h"

namespace pelm {
namespace {

// What an escape leaves: go on with the continue message, go on quietly, or the letter
// is gone.
enum : int { GO_ON = 2, QUIET = 1, ABANDONED = -1 };

using escape_fn = int (*)(char key, const std::string& arg);

// One key and its handler. The key is also passed to the handler, since several keys share one
// function and differ only in a flag, a list or a mode.
struct escape_entry_t {
    char key;
    escape_fn fn;
};

// The first character of the setting, so "^x" gives '^'; an empty setting gives '~'.
char escape_char() { return settings_state.escape_string.empty() ? '~' : settings_state.escape_string[0]; }

// The letter's stream, still owned by send_state. It is null while pipe_escape holds the stream
// itself, so nothing called in that stretch may write through it.
std::FILE* letter() { return send_state.letter_fp.get(); }

// True means the change was refused and the refusal printed; the handler must then return without
// touching the headers.
bool headers_edited(const char* refusal) {
    if (!(send_state.send_flags & EDIT_HDRS)) return false;
    print(refusal);
    return true;
}

bool no_header_change() { return headers_edited("You must use an editor to change your headers.\n"); }

// Writes at the stream's current position, which must be the end of the letter. The flush makes a
// full disk show up here, where it is reported; the caller goes on in either case.
void write_line(std::string_view text) {
    std::string l = std::string(text) + "\r\n";
    if (std::fwrite(l.data(), 1, l.size(), letter()) != l.size() || std::fflush(letter()) != 0)
        sys_error("can't write " + send_state.letter_file);
}

// ~t, ~c, ~b: add to the list, or edit it whole.
int list_escape(char key, const std::string& arg) {
    if (no_header_change()) return GO_ON;
    std::string* list = key == 't' ? &send_state.to_list
                        : key == 'c' ? &send_state.cc_list : &send_state.bcc_list;
    if (!arg.empty()) {
        std::string more = arg;
        fix_up_addr(&more);
        if (!list->empty() && !more.empty()) *list += ", ";
        *list += more;
        return GO_ON;
    }
    const char* prompt = key == 't' ? "To: " : key == 'c' ? "Cc: " : "Bcc: ";
    (void)take_typed_list(list, set_header(prompt, *list, true));
    return GO_ON;
}

int subject_escape(char, const std::string& arg) {
    if (no_header_change()) return GO_ON;
    // An argument replaces the subject outright; without one the old subject is offered for
    // editing.
    send_state.subject_buf = arg.empty() ? set_header("Subject: ", send_state.subject_buf, true) : arg;
    limit_text(&send_state.subject_buf);
    return GO_ON;
}

int all_headers_escape(char, const std::string&) {
    if (no_header_change()) return GO_ON;
    for (;;) {
        bool ended = false;
        std::string to = set_header("To: ", send_state.to_list, true, &ended);
        std::string fixed = to;
        fix_up_addr(&fixed);
        // A refused answer keeps the old list, as the end of input does: input that has
        // ended cannot supply one.
        if (!fixed.empty() || ended) {
            if (!fixed.empty()) (void)take_typed_list(&send_state.to_list, to);
            break;
        }
        print("(There must be a recipient.)\n");
    }
    send_state.subject_buf = set_header("Subject: ", send_state.subject_buf, true);
    for (std::string* list : {&send_state.cc_list, &send_state.bcc_list}) {
        const char* prompt = list == &send_state.cc_list ? "Cc: " : "Bcc: ";
        (void)take_typed_list(list, set_header(prompt, *list, true));
    }
    return GO_ON;
}

int editor_escape(char key, const std::string& arg) {
    std::string program = arg;
    // For 'v' an argument of a single character counts as none, and the settings choose the
    // program.
    if (key == 'v' && arg.size() <= 1) program.clear();
    // The order for 'v' is the argument, visual, editor, then "e"; key 'e' skips visual. A
    // variable that is set but empty counts as unset.
    if (program.empty() && key == 'v') program = get_var("visual").value_or("");
    if (program.empty()) {
        std::optional<std::string> e = get_var("editor");
        program = e && !e->empty() ? *e : "e";
    }
    return edit_letter(program, false) < 0 ? ABANDONED : GO_ON;
}

int pager_escape(char, const std::string& arg) {
    // Both "internal" and an empty pager variable leave command without a value, which is how
    // do_pager is told to use no outside program.
    std::string program = arg.empty() ? get_var("pager").value_or("internal") : arg;
    std::optional<std::string_view> command;
    if (!program.empty() && program != "internal") command = program;
    std::rewind(letter());
    (void)do_pager(command, 1);
    bool quit = false;
    // Once one do_pager call returns a negative value, quit stays set and the later calls are
    // skipped, so the header lines below need no checks of their own.
    auto show = [&](const std::string& text) { quit = quit || do_pager(text, 0) < 0; };
    if (!(send_state.send_flags & EDIT_HDRS)) {
        show("To: " + send_state.to_list + "\n");
        if (!send_state.subject_buf.empty()) show("Subject: " + send_state.subject_buf + "\n");
        if (!send_state.cc_list.empty()) show("Cc: " + send_state.cc_list + "\n");
        if (!send_state.bcc_list.empty()) show("Bcc: " + send_state.bcc_list + "\n");
        show("--------\nMessage contains:\n");
    }
    std::string line;
    while (!quit && platform::read_line(letter(), line, MAXLINELEN)) show(line);
    (void)do_pager(std::nullopt, 0);
    return GO_ON;
}

// Writes the text of stream from its start into a new letter file at path.
bool write_back(std::FILE* old, const std::string& path) {
    std::rewind(old);
    (void)platform::remove_file(path);
    platform::file_t f = platform::create_exclusive(path, "w");
    if (!f) return false;
    std::string line;
    bool ok = true;
    while (ok && platform::read_line(old, line, MAXLINELEN))
        ok = std::fwrite(line.data(), 1, line.size(), f.get()) == line.size();
    // The close comes first in the condition so that it happens even after a failed write, and
    // because buffered text may fail only when it is flushed there.
    return f.close() == 0 && ok;
}

// Replaces the letter by the output of a command that reads it. The old stream stays open until
// the new file has been reopened, because it is the only source for restoring the text if that
// fails.
int pipe_escape(char, const std::string& arg) {
    if (arg.empty()) {
        print("No command for pipe\n");
        return QUIET;
    }
    const std::string path = send_state.letter_file;
    platform::file_t old = std::move(send_state.letter_fp);
    std::rewind(old.get());
    // The output goes to a new private file that then takes the letter's name, so the
    // shell never writes through a name someone else could have planted.
    std::string out_path = letter_dir() + "/ed_XXXXXX.tmp";
    platform::file_t out = platform::make_temp(out_path, 4, "w");
    bool ran = false;
    if (out) {
        (void)out.close();
        // The parentheses make the redirection cover the whole command: with "sort; date" the
        // output of both parts goes to the file, not just that of date.
        std::string text = "( " + arg + " ) > " + platform::sh_host_path(out_path);
        pipe_t pipe(open_pipe(text, "w"));
        if (pipe) {
            std::string line;
            while (platform::read_line(old.get(), line, MAXLINELEN)) {
                if (std::fwrite(line.data(), 1, line.size(), pipe.get()) != line.size()) {
                    print("Broken pipe\n");
                    break;
                }
            }
            int status = -1;
            int closed = pipe.close(&status);
            // A command that failed keeps the letter: its output is likely no letter.
            if (closed >= 0 && status != 0)
                print("\"" + arg + "\" failed; the letter is unchanged.\n");
            // All three must hold: the pipe closed properly, the command ended with status 0 and
            // the rename worked. Otherwise the letter's file has not been replaced and the
            // temporary one is removed below.
            ran = closed >= 0 && status == 0 && platform::rename_file(out_path, path) == 0;
        } else {
            sys_error("Can't run \"" + arg + "\":");
        }
        if (!ran) (void)platform::remove_file(out_path);
    } else {
        sys_error("Can't run \"" + arg + "\":");
    }
    if (ran && reopen_letter()) {
        std::fseek(letter(), 0, SEEK_END);
        return GO_ON;
    }
    if (ran) sys_error("can't reopen " + path);
    // The file under the letter's name is still the old one, so putting the old stream back is
    // enough.
    if (!ran) {
        send_state.letter_fp = std::move(old);
        std::fseek(letter(), 0, SEEK_END);
        return GO_ON;
    }
    // Here the rename has already replaced the letter's file but it could not be reopened, so the
    // old text is written out again under that name. If this fails too, the old stream goes back
    // into send_state for dead_letter to use.
    if (write_back(old.get(), path) && reopen_letter()) {
        std::fseek(letter(), 0, SEEK_END);
        return GO_ON;
    }
    sys_error("can't restore old contents of " + path);
    send_state.letter_fp = std::move(old);
    (void)dead_letter();
    return ABANDONED;
}

int include_escape(char key, const std::string& arg) {
    if (folder_state.msg_cnt() <= 0) {
        print("No messages.\n");
        return GO_ON;
    }
    std::vector<std::string> words;
    if (std::optional<word_vec_t> v = mk_argv(arg, false)) words = v->words;
    msg_list_t list;
    if (get_msg_list(words, &list) < 0) return QUIET;
    std::uint32_t how = key == 'i' ? INCLUDE : INCLUDE_H;
    std::uint32_t flags = key == 'f' ? inclusion_flags(0, true) : inclusion_flags(how);
    include_msgs(list, flags, key == 'f', "Including", true);
    return GO_ON;
}

// Only sets or clears a flag; no text is added to the letter now. sign_letter tests the same bits
// later, so the last choice made wins: "S" followed by "S!" leaves no signature.
int sign_escape(char key, const std::string& arg) {
    std::uint32_t bit = key == 'S' ? SIGN : DO_FORTUNE;
    bool off = !arg.empty() && arg[0] == '!';
    if (off)
        send_state.send_flags &= ~bit;
    else
        send_state.send_flags |= bit;
    print(std::string(off ? "not " : "") + "adding " + (key == 'S' ? "signature" : "fortune") +
          " at end of message.\n");
    return GO_ON;
}

int file_escape(char key, const std::string& arg) {
    if (arg.empty()) {
        print("(you must specify a filename)\n");
        return QUIET;
    }
    // The mode also gives the direction: "r" copies the named file into the letter, "w" and "a"
    // copy the letter out to it.
    const char* mode = key == 'w' ? "w" : key == 'a' ? "a" : "r";
    (void)file_copy(arg, letter(), mode);
    return GO_ON;
}

int quit_escape(char key, const std::string&) {
    rm_edfile(key == 'q' ? rm_mode::quit : rm_mode::done);
    return ABANDONED;
}

// The value with backslash escapes: \n and \t, any other character taken as it is.
int variable_escape(char, const std::string& arg) {
    std::optional<std::string> value = get_var(arg);
    if (!value) {
        print("(" + arg + " isn't set)\n");
        return GO_ON;
    }
    // A variable that is set but empty still adds a line, an empty one.
    write_line(unescape(*value));
    return GO_ON;
}

// Runs a mail command from within the letter. Its result and its message list are dropped, so a
// failing command does not end the letter.
int command_escape(char, const std::string& arg) {
    flags_guard_t restore;
    // IGN_SIGS is on and both pipe flags are off while the command runs, so it does not take
    // itself for a part of a pipeline. The guard is declared before this change so that it holds
    // the earlier flags.
    core_state.glob_flags = (core_state.glob_flags | IGN_SIGS) & ~(DO_PIPE | IS_PIPE);
    msg_list_t scratch;
    (void)cmd_line(arg, &scratch);
    return GO_ON;
}

// Edits the last line in place, without shortening the file. The write ends at the end of the
// file, which is why QUIET is fine here although tilde_escape then does no seek.
int last_line_escape(char, const std::string&) {
    std::FILE* f = letter();
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    if (size <= 0) {
        print("(No previous line in file.)\n");
        return QUIET;
    }
    // At most the last 256 bytes are read: a letter of 300 bytes is read from offset 44, one of
    // 100 bytes from 0.
    long start = size > 256 ? size - 256 : 0;
    std::fseek(f, start, SEEK_SET);
    std::string buf(static_cast<std::size_t>(size - start), '\0');
    buf.resize(std::fread(buf.data(), 1, buf.size(), f));
    // The final line end is taken off first, or the search for the previous newline would find
    // this one and the line would seem empty.
    if (!buf.empty() && buf.back() == '\n') {
        buf.pop_back();
        if (!buf.empty() && buf.back() == '\r') buf.pop_back();
    } else if (!buf.empty()) {
        print(std::string("I don't know how, but your last line ended with ") + buf.back() + ".\n");
    }
    std::size_t nl = buf.rfind('\n');
    std::size_t line_at = nl == std::string::npos ? 0 : nl + 1;
    std::string old = buf.substr(line_at);
    std::string edited = set_header("", old, true);
    char esc = escape_char();
    if (!edited.empty() && edited[0] == esc)
        print(std::string("(Warning: ") + esc + " escapes ignored on " + esc + "u lines.)\n");
    // line_at counts from the start of the buffer, so start is added to get the file offset. The
    // seek is also required by C between reading and writing the same stream.
    std::fseek(f, start + static_cast<long>(line_at), SEEK_SET);
    // A shorter line is padded with blanks to cover the old text: "hello" changed to "hi" is
    // written as "hi" and three blanks. Without them the tail of the old line would stay in the
    // file.
    if (edited.size() < old.size()) edited.append(old.size() - edited.size(), ' ');
    edited += "\r\n";
    (void)std::fwrite(edited.data(), 1, edited.size(), f);
    (void)std::fflush(f);
    return QUIET;
}

int empty_escape(char, const std::string& arg) {
    if (headers_edited("You must use an editor to empty the message buffer.\n")) return GO_ON;
    // The old text is saved first unless the argument begins with '!' or nosave is set.
    bool keep = !(arg.size() > 0 && arg[0] == '!') && !is_set("nosave");
    // A letter the dead-letter file refused is not thrown away.
    if (keep && !dead_letter()) return GO_ON;
    (void)send_state.letter_fp.close();
    (void)platform::remove_file(send_state.letter_file);
    // The file is made anew under the same name, so send_state.letter_file stays valid. On failure
    // there is no stream left, hence ABANDONED.
    send_state.letter_fp = platform::create_exclusive(send_state.letter_file, "w+");
    if (!send_state.letter_fp) {
        sys_error(send_state.letter_file);
        return ABANDONED;
    }
    print("Message buffer empty\n");
    return GO_ON;
}

// The order matters to help_escape, which hides entries by index: 1 to 5 are the header escapes
// and the last one is 'E'. A line added among them or at the end means changing the test there.
const char* const help_lines[] = {
    "commands: [OPTIONAL argument]",
    "t [list]\tChange list of recipients",
    "s [subject]\tModify [set] subject header",
    "c [cc list]\tModify [set] carbon copy recipients",
    "b [bcc list]\tModify [set] blind carbon recipients",
    "h\t\tModify all message headers",
    "e [editor]\tEnter editor. Editor used: \"set editor\", env EDITOR, vi",
    "v [editor]\tEnter visual editor. \"set visual\", env VISUAL, vi",
    "u\t\tEdit previous (last) line in file.",
    "p [pager]\tPage message; pager used: \"set pager\", env. PAGER, more",
    "i [msg#'s]\tInclude current msg body [msg#'s] indented by \"indent_str\"",
    "I [msg#'s]\tSame, but include the message headers from included messages",
    "f [msg#'s]\tForward mail. Not indented, but marked as \"forwarded mail\"",
    "S[!]\t\tInclude Signature file [suppress file]",
    "F[!]\t\tAdd a fortune at end of letter [don't add]",
    "w file\t\tWrite msg buffer to file name",
    "a file\t\tAppend msg buffer to file name",
    "r file\t\tRead filename into message buffer",
    "q \t\tQuit message; save in dead.letter (unless \"nosave\" is set).",
    "x \t\tQuit message; don't save in dead.letter.",
    "$variable\tInsert the string value for \"variable\" into message.",
    ":cmd\t\tRun the mail command \"cmd\".",
    "|cmd\t\tPipe the message through the unix command \"cmd\".",
    "E[!]\t\tClear contents of letter after saving to dead.letter [unless !].",
};

int help_escape(char, const std::string&) {
    const std::string& esc = settings_state.escape_string;
    bool edit_hdrs = (send_state.send_flags & EDIT_HDRS) != 0;
    constexpr std::size_t count = sizeof(help_lines) / sizeof(help_lines[0]);
    (void)do_pager(std::nullopt, 1);
    bool quit = false;
    for (std::size_t i = 0; i < count && !quit; ++i) {
        // With EDIT_HDRS set these escapes would only be refused, so they are not listed.
        if (edit_hdrs && ((i >= 1 && i <= 5) || i == count - 1)) continue;
        quit = do_pager(esc + help_lines[i] + "\n", 0) < 0;
    }
    if (!quit) (void)do_pager(esc + esc + "\t\tBegin a line with a single " + esc + "\n", 0);
    (void)do_pager(std::nullopt, 0);
    return QUIET;
}

// Keys are case-sensitive and the first match wins. An entry whose key equals the escape character
// cannot be reached, because a doubled escape is handled before the lookup.
const escape_entry_t escape_table[] = {
    {'?', help_escape},      {'t', list_escape},      {'c', list_escape},
    {'b', list_escape},      {'s', subject_escape},   {'h', all_headers_escape},
    {'e', editor_escape},    {'v', editor_escape},    {'p', pager_escape},
    {'|', pipe_escape},      {'i', include_escape},   {'I', include_escape},
    {'m', include_escape},   {'f', include_escape},   {'S', sign_escape},
    {'F', sign_escape},      {'w', file_escape},      {'a', file_escape},
    {'r', file_escape},      {'q', quit_escape},      {'x', quit_escape},
    {'$', variable_escape},  {':', command_escape},   {'u', last_line_escape},
    {'E', empty_escape},
};

}  // namespace

int tilde_escape(const std::string& line) {
    char esc = escape_char();
    char key = line.size() > 1 ? line[1] : '\0';
    if (key == esc) {
        write_line(std::string_view(line).substr(1));
        return 1;
    }
    std::string arg;
    if (line.size() > 2) {
        std::size_t at = line.find_first_not_of(" \t", 2);
        if (at != std::string::npos) arg = line.substr(at);
    }
    for (const escape_entry_t& e : escape_table) {
        if (e.key != key) continue;
        // A list cut at the line editor's limit could end inside an address.
        bool list_key = key == 't' || key == 'c' || key == 'b';
        int result = GO_ON;
        if (list_key && !arg.empty() && filled_line(line) && !(send_state.send_flags & EDIT_HDRS))
            print("address length too long.\n");
        else
            result = e.fn(key, arg);
        if (result != GO_ON) return result;
        if (send_state.letter_fp) std::fseek(letter(), 0, SEEK_END);
        print("(continue editing letter)\n");
        return 1;
    }
    print(std::string("`") + key + "': unknown " + esc + " escape. Use " + esc + "? for help.\n");
    return 1;
}

}  // namespace pelm
