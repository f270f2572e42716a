#include "send/delivery.h"

#include <cerrno>
#include <ctime>
#include <optional>

#include "base/base.h"
#include "folder/folder.h"
#include "pipe/pipe.h"
#include "platform/platform.h"
#include "send/letter.h"
#include "send/out_headers.h"
#include "send/signature.h"
#include "settings/mail_alias.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::size_t BODY_LINE = 1536;

// One record output: a locked file or a pipe recipient.
struct record_output_t {
    std::string name;     // the file's path; "" for a pipe
    locked_file_t file;   // a file output
    pipe_t pipe;          // a pipe output
    bool is_log = false;  // the log file: headers only
    std::FILE* get() const { return file ? file.get() : pipe.get(); }
};

// A name for the table: its path, and whether it is the log file.
struct out_name_t {
    std::string name;
    bool is_log = false;
};

// The transport when sendmail is unset: the system's MTA entry where one is installed
// (-oi: a lone "." does not end the letter; --: no address is read as an option), else
// the classic mail program.
std::string default_transport() {
    if (platform::file_access_host(platform::SYSTEM_TRANSPORT, platform::ACCESS_EXEC) == 0)
        return std::string(platform::SYSTEM_TRANSPORT) + " -oi --";
    return "mail -n -t";
}

bool is_file_recipient(std::string_view a) {
    if (a.empty()) return false;
    if (std::string_view("+~|/\\").find(a[0]) != std::string_view::npos) return true;
    return a.size() >= 3 && a[1] == ':' && (a[2] == '/' || a[2] == '\\');
}

// Adds one file or pipe recipient to the name table; false when it cannot be used.
bool add_file_name(const std::string& address, std::vector<std::string>* names,
                   std::size_t room) {
    std::string name = address;
    if (address[0] != '|') {
        path_result_t p = getpath(address, path_need_t::may_be_new);
        if (p.kind == path_kind_t::directory) {
            print(address + ": is a directory\n");
            return false;
        }
        if (p.kind == path_kind_t::error) {
            print(address + ": " + p.path + "\n");
            return false;
        }
        name = p.path;
    }
    if (names->size() >= room) {
        print("No open space for " + address + "\n");
        return false;
    }
    names->push_back(name);
    return true;
}

// Opens the record outputs; names that cannot be opened are dropped (already reported).
std::vector<record_output_t> open_file_list(const std::vector<out_name_t>& names) {
    if (core_state.debug != 0) {
        std::string text = "opening";
        for (const out_name_t& n : names) text += " " + n.name;
        print(text + "\n");
    }
    std::vector<record_output_t> outputs;
    for (const out_name_t& n : names) {
        record_output_t out;
        out.is_log = n.is_log;
        if (n.name[0] == '|') {
            out.pipe = pipe_t(open_pipe(n.name.substr(1), "w"));
            if (!out.pipe) sys_error("Can't run " + n.name.substr(1));
        } else {
            out.name = n.name;
            out.file = open_file(n.name, true);
        }
        if (out.get()) outputs.push_back(std::move(out));
    }
    return outputs;
}

// The saved header lists, put back when sending gives up before anything was written.
struct saved_lists_t {
    std::string to, cc, bcc;
    bool active = false;
    void restore() const {
        if (!active) return;
        send_state.to_list = to;
        send_state.cc_list = cc;
        send_state.bcc_list = bcc;
    }
};

// The value of a header (any case) in the letter file's header block; folded lines are
// joined with a blank, several headers of the name with ", ". Lines are read whole: a
// To: line of a thousand addresses is one line, never a cut list and a stray rest.
std::optional<std::string> letter_header(std::FILE* f, std::string_view name) {
    std::rewind(f);
    std::optional<std::string> value;
    bool in_it = false;
    std::string line;
    while (platform::read_line(f, line, std::string::npos)) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty()) break;
        if (line[0] == ' ' || line[0] == '\t') {
            if (in_it) *value += " " + line.substr(line.find_first_not_of(" \t"));
            continue;
        }
        std::size_t colon = line.find(':');
        in_it = colon == name.size() && lower_case(line.substr(0, colon)) == name;
        if (!in_it) continue;
        std::size_t start = line.find_first_not_of(" \t", colon + 1);
        std::string v = start == std::string::npos ? "" : line.substr(start);
        value = value && !value->empty() ? *value + ", " + v : v;
    }
    return value;
}

// The To, Cc, Bcc and Fcc lines of an edited header block.
void take_edited_lists(std::vector<std::string>* names) {
    std::FILE* f = send_state.letter_fp.get();
    std::optional<std::string> to = letter_header(f, "to");
    send_state.to_list = to.value_or("");
    send_state.cc_list.clear();
    send_state.bcc_list.clear();
    if (to) {
        send_state.cc_list = letter_header(f, "cc").value_or("");
        send_state.bcc_list = letter_header(f, "bcc").value_or("");
        if (std::optional<std::string> fcc = letter_header(f, "fcc"))
            (void)extract_file_recipients(&*fcc, names, MAX_OUTPUTS - 1, true);
    }
}

// Expands one header list and moves its file recipients out. The bare addresses for
// the transport are appended to *args; false after a message.
bool take_list(std::string* list, const char* label, bool keep_expanded,
               std::vector<std::string>* names, std::vector<std::string>* args) {
    std::string expanded;
    if (!list->empty()) {
        std::optional<std::string> e = alias_to_address(*list);
        if (!e) {
            print(std::string("address expansion failed for ") + label + " list.\n");
            return false;
        }
        expanded = *e;
    }
    (void)extract_file_recipients(&expanded, names, MAX_OUTPUTS - 1 - names->size(), false);
    if (keep_expanded) *list = expanded;
    std::optional<std::vector<std::string>> bare = bare_addresses(expanded);
    if (!bare) return false;
    for (const std::string& a : *bare) {
        // The transport would read such a word as one of its options.
        if (a[0] == '-') {
            print(a + ": an address may not begin with \"-\".\n");
            return false;
        }
        args->push_back(a);
    }
    return true;
}

// The log or record file name: its value, the default when empty, and relative names
// taken from the current directory.
std::optional<std::string> record_name(const char* var, const char* fallback) {
    std::optional<std::string> v = get_var(var);
    if (!v) return std::nullopt;
    std::string name = v->empty() ? fallback : *v;
    // A drive path such as c:/mail/rec is as absolute as one beginning with "/".
    bool drive = name.size() >= 3 && name[1] == ':' && (name[2] == '/' || name[2] == '\\');
    if (!drive && std::string_view("~|/+\\").find(name[0]) == std::string_view::npos)
        name = get_var("cwd").value_or(".") + "/" + name;
    return name;
}

bool write_text(std::FILE* f, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

// Positions the letter at its start, skipping a leading separator line of a draft or a
// forwarded message.
void position_letter(std::FILE* letter) {
    std::rewind(letter);
    if (!(send_state.send_flags & (FORWARD | SEND_NOW))) return;
    std::string line;
    if (!platform::read_line(letter, line, BODY_LINE) || line.rfind("From ", 0) != 0)
        std::rewind(letter);
}

// The body copy: Ctrl-Z becomes a blank, "From " at a line start is quoted for every
// output but the log; failing outputs are reported and dropped. True when the transport
// was lost on the way: the letter is then to be kept as a dead letter.
bool copy_body(std::FILE* letter, pipe_t* transport, bool to_stdout,
               std::vector<record_output_t>* records) {
    bool lost = false;
    std::string line;
    bool line_start = true;  // a long line comes in pieces: only its first is a line start
    while (platform::read_line(letter, line, BODY_LINE)) {
        for (char& c : line)
            if (c == 26) c = ' ';
        bool quote = line_start && line.rfind("From ", 0) == 0;
        line_start = !line.empty() && line.back() == '\n';
        std::string quoted = quote ? ">" + line : line;
        std::FILE* slot0 = to_stdout ? stdout : transport->get();
        if (slot0 && !write_text(slot0, quoted)) {
            sys_error("Lost connection to MTA");
            (void)discard_pipe(transport->get());
            *transport = pipe_t();
            lost = true;
        }
        for (std::size_t i = 0; i < records->size();) {
            record_output_t& out = (*records)[i];
            if (out.is_log || write_text(out.get(), quoted)) {
                ++i;
                continue;
            }
            if (out.file) {
                sys_error("Write failed: " + out.name);
                (void)close_lock(out.file);
            } else {
                print("Write failed\n");
                (void)discard_pipe(out.pipe.get());
                out.pipe = pipe_t();
            }
            (*records)[i] = std::move(records->back());
            records->pop_back();
        }
    }
    return lost;
}

void close_records(std::vector<record_output_t>* records) {
    for (record_output_t& out : *records) {
        if (out.file) {
            bool ok = write_text(out.file.get(), "\n");
            if (close_lock(out.file) != 0 || !ok) sys_error("Warning: Close failed: " + out.name);
        } else {
            (void)out.pipe.close();
        }
    }
}

}  // namespace

std::string separator_line() {
    std::tm tm = platform::local_time(platform::now());
    std::string text(64, '\0');
    text.resize(std::strftime(text.data(), text.size(), "%a %b %e %H:%M:%S %Y", &tm));
    return "From " + core_state.login_name + " " + text + "\n";
}

int extract_file_recipients(std::string* list, std::vector<std::string>* names,
                            std::size_t room, bool all) {
    int added = 0;
    std::string kept;
    for (const address_t& a : split_addresses(*list)) {
        if (a.address.empty()) continue;
        if (all || is_file_recipient(a.address)) {
            if (add_file_name(a.address, names, room)) ++added;
            continue;
        }
        // The header keeps the name; only the transport's arguments are bare.
        if (!kept.empty()) kept += ", ";
        kept += a.text;
    }
    *list = kept;
    return added;
}

int send_letter() {
    std::uint32_t& flags = send_state.send_flags;
    bool no_expand = is_set("no_expand");
    std::vector<std::string> file_names;
    if (flags & EDIT_HDRS) {
        if (!send_state.letter_fp) {
            print("No file for headers!\n");
            return -1;
        }
        take_edited_lists(&file_names);
    }
    if (send_state.to_list.empty()) {
        print("You must have a To: recipient to send mail.\n");
        return -1;
    }
    saved_lists_t saved{send_state.to_list, send_state.cc_list, send_state.bcc_list,
                        !(flags & EDIT_HDRS)};
    std::vector<std::string> args;
    bool lists_ok = take_list(&send_state.to_list, "To:", !no_expand, &file_names, &args) &&
                    take_list(&send_state.cc_list, "Cc:", !no_expand, &file_names, &args);
    std::size_t seen = args.size();  // the To and Cc addresses: the signature's recipients
    if (!lists_ok || !take_list(&send_state.bcc_list, "Bcc:", true, &file_names, &args)) {
        saved.restore();
        return -1;
    }
    if (args.empty() && file_names.empty()) {
        print("There must be at least 1 legal recipient.\n");
        saved.restore();
        return -1;
    }
    // Signed only once nothing can send the letter back to editing, so that a second try
    // does not sign it twice.
    if ((flags & (SIGN | DO_FORTUNE)) && !(flags & FORWARD) &&
        !(core_state.glob_flags & REDIRECT) && seen > 0 && send_state.letter_fp) {
        std::string recipients;
        for (std::size_t i = 0; i < seen; ++i) recipients += (i ? ", " : "") + args[i];
        sign_letter(recipients, flags, send_state.letter_fp.get());
    }

    bool to_stdout = core_state.debug >= 3;
    pipe_t transport;
    if (!to_stdout && !args.empty()) {
        std::string command = get_var("sendmail").value_or(default_transport());
        // The transport runs without a shell: its own words come from the user's setting,
        // and each address is one more argument that nothing reads but the transport.
        std::optional<word_vec_t> words = mk_argv(command, true);
        if (words && !words->words.empty()) {
            std::vector<std::string> argv = std::move(words->words);
            argv.insert(argv.end(), args.begin(), args.end());
            transport = pipe_t(open_program_pipe(std::move(argv)));
        }
        if (!transport) {
            print("Can't execute " + command + "\n");
            rm_edfile(rm_mode::not_sent);
            if (flags & VERBOSE) return 1;
            cleanup(-1);
        }
    }
    bool verbose = ((flags & VERBOSE) || core_state.debug >= 3) && !(core_state.glob_flags & REDIRECT);
    if ((flags & VERBOSE) && !(core_state.glob_flags & REDIRECT)) {
        print("Sending letter ... ");
        flush_output();
    }

    std::vector<out_name_t> names;
    if (std::optional<std::string> log = record_name("logfile", "~/mail.log")) {
        std::vector<std::string> n;
        if (add_file_name(*log, &n, 1)) names.push_back({n[0], true});
    }
    if (std::optional<std::string> record = record_name("record", "~/record")) {
        std::vector<std::string> n;
        if (add_file_name(*record, &n, 1)) names.push_back({n[0], false});
    }
    for (const std::string& n : file_names) {
        if (names.size() < MAX_OUTPUTS - 1)
            names.push_back({n, false});
        else
            print("No open space for " + n + "\n");
    }
    std::vector<record_output_t> records = open_file_list(names);
    std::string separator = separator_line();
    for (record_output_t& out : records) (void)write_text(out.get(), separator);

    std::FILE* letter = send_state.letter_fp.get();
    position_letter(letter);
    std::vector<std::FILE*> outputs{to_stdout ? stdout : transport.get()};
    for (record_output_t& out : records) outputs.push_back(out.get());
    long body = write_headers(letter, outputs, flags, send_state.send_flags2);
    if (body >= 0) std::fseek(letter, body, SEEK_SET);
    bool failed = copy_body(letter, &transport, to_stdout, &records);
    close_records(&records);

    if (transport) {
        int status = 0;
        failed = transport.close(&status) != 0 || status != 0;
        if (failed) print("The mail transport reported a failure.\n");
    }
    rm_edfile(failed ? rm_mode::not_sent : rm_mode::done);
    if (verbose) print("\n");
    return failed ? 1 : 0;
}

}  // namespace pelm
