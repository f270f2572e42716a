#include "send/out_headers.h"

#include "text/text.h"

#include "base/base.h"
#include "folder/folder.h"
#include "folder/own_addresses.h"
#include "platform/platform.h"
#include "send/letter.h"
#include "settings/mail_alias.h"
#include "settings/settings.h"
#include "term/term.h"
#include "text/text.h"

namespace pelm {
namespace {

using outputs_t = std::vector<std::FILE*>;

void put(std::FILE* f, std::string_view text) {
    // A null output is skipped, so callers may pass a list with gaps. Write errors are dropped
    // here and have to be noticed on the stream itself.
    if (f && !text.empty()) (void)std::fwrite(text.data(), 1, text.size(), f);
}

// The record outputs get some lines the transport adds itself.
void put_all(const outputs_t& outputs, std::string_view text, bool records_only = false) {
    // Starting at index 1 leaves out the transport; with one output or none, a records-only line
    // goes nowhere.
    for (std::size_t i = records_only ? 1 : 0; i < outputs.size(); ++i) put(outputs[i], text);
}

void flush_all(const outputs_t& outputs) {
    for (std::FILE* f : outputs)
        if (f) (void)std::fflush(f);
}

std::string_view skip_blanks(std::string_view s) {
    // Text made only of blanks gives an empty view, which edited_line_dest uses to recognize a
    // header without a value.
    std::size_t at = s.find_first_not_of(" \t");
    return at == std::string_view::npos ? std::string_view() : s.substr(at);
}

// The user's own headers other than From:, as "name value" lines.
std::string own_header_lines() {
    if (is_set("no_hdrs")) return {};
    std::string text;
    for (const option_entry& e : settings_state.hdr_list)
        if (e.name != "From:")
            text += e.name + " " + encoded_header(skip_blanks(e.value), false) + "\n";
    return text;
}

std::string default_from_line(std::string_view prefix) {
    std::string line = std::string(prefix) + "From: " + core_state.login_name;
    const std::vector<std::string>& hosts = settings_state.own_hosts;
    if (!hosts.empty() && !hosts.front().empty()) line += "@" + hosts.front();
    std::optional<std::string> real = get_var("realname");
    if (!real) real = get_var("name");
    // A name in the terminal's set goes out as encoded words, which a comment may hold.
    if (real) line += " (" + encoded_header(*real, false) + ")";
    return line + "\n";
}

std::string version_line() { return "X-Mailer: " + version_text() + "\n"; }

std::string date_line(std::string_view prefix) {
    return std::string(prefix) + "Date: " + rfc_date(platform::now()) + "\n";
}

struct folded_lists_t {
    std::string to, cc, bcc;
};

// The lists as they go out are encoded (non-ASCII names as encoded words) before they
// are folded; the user edits them as typed.
folded_lists_t folded_lists(bool encoded) {
    folded_lists_t f{send_state.to_list, send_state.cc_list, send_state.bcc_list};
    for (std::string* l : {&f.to, &f.cc, &f.bcc}) {
        if (encoded) *l = encoded_header(*l, true);
        wrap_addr_list(l, 80);
    }
    return f;
}

// The address lines and the end of the record copies' header block.
void write_address_lines(const outputs_t& outputs, std::string_view prefix,
                         const folded_lists_t& lists, const std::string& subject_line) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        std::FILE* f = outputs[i];
        put(f, version_line());
        put(f, std::string(prefix) + "To: " + lists.to + "\n");
        put(f, subject_line);
        if (!lists.cc.empty()) put(f, std::string(prefix) + "Cc: " + lists.cc + "\n");
        // The transport's turn ends here, which keeps the Bcc: recipients out of the copy that is
        // sent; only the record copies show them.
        if (i == 0) continue;
        if (!lists.bcc.empty()) put(f, std::string(prefix) + "Bcc: " + lists.bcc + "\n");
        put(f, "Status: OR\r\n");
    }
}

// Under a locale other than C a letter whose body, subject or recipients hold non-ASCII
// text says which charset it is in; a plain ASCII letter gets exactly the old headers.
// The body is what follows the letter's current position; the position is kept.
std::string mime_lines(std::FILE* letter, bool headers_8bit) {
    if (!text_on()) return {};
    bool body_8bit = false;
    long at = std::ftell(letter);
    if (at >= 0) {
        std::string buf(4096, '\0');
        std::size_t got;
        while (!body_8bit && (got = std::fread(buf.data(), 1, buf.size(), letter)) > 0)
            body_8bit = has_8bit(std::string_view(buf.data(), got));
        std::clearerr(letter);
        std::fseek(letter, at, SEEK_SET);
    }
    if (!body_8bit && !headers_8bit) return {};
    return "MIME-Version: 1.0\nContent-Type: text/plain; charset=" + terminal_charset() +
           "\nContent-Transfer-Encoding: 8bit\n";
}

bool letter_headers_8bit(std::string_view subject) {
    return has_8bit(subject) || has_8bit(send_state.to_list) || has_8bit(send_state.cc_list) ||
           has_8bit(send_state.bcc_list);
}

long editing_form() {
    std::FILE* out = send_state.letter_fp.get();
    if (send_state.headers_file) {
        std::string name = *send_state.headers_file;
        send_state.headers_file.reset();
        return file_copy(name, out, "r") < 0 ? -1 : 1;
    }
    put(out, from_line(""));
    if (!send_state.in_reply_to_buf.empty())
        put(out, "In-Reply-To: " + send_state.in_reply_to_buf + "\n");
    if (!send_state.references_buf.empty())
        put(out, "References: " + send_state.references_buf + "\n");
    put(out, own_header_lines());
    struct named_list_t {
        std::string* list;
        const char* label;
    };
    for (named_list_t l : {named_list_t{&send_state.to_list, "To"},
                           named_list_t{&send_state.cc_list, "Cc"},
                           named_list_t{&send_state.bcc_list, "Bcc"}}) {
        if (l.list->empty()) continue;
        if (std::optional<std::string> real = alias_to_address(*l.list))
            *l.list = *real;
        else
            print(std::string(l.label) + ": list unmodified.\n");
    }
    folded_lists_t lists = folded_lists(false);
    put(out, version_line());
    put(out, "To: " + lists.to + "\n");
    if (!send_state.subject_buf.empty() || is_set("ask") || is_set("asksub"))
        put(out, "Subject: " + send_state.subject_buf + "\n");
    if (!lists.cc.empty() || is_set("askcc")) put(out, "Cc: " + lists.cc + "\n");
    if (!lists.bcc.empty()) put(out, "Bcc: " + lists.bcc + "\n");
    (void)std::fflush(out);
    put(out, "\r\n");
    (void)std::fflush(out);
    return 1;
}

long generated_form(std::FILE* letter, const outputs_t& outputs, std::uint32_t flags) {
    std::string prefix = (flags & FORWARD) ? "Resent-" : "";
    put_all(outputs, from_line(prefix) + date_line(prefix), true);
    if (!send_state.in_reply_to_buf.empty())
        put_all(outputs, "In-Reply-To: " + encoded_header(send_state.in_reply_to_buf, false) + "\n");
    if (!send_state.references_buf.empty())
        put_all(outputs, "References: " + send_state.references_buf + "\n");
    put_all(outputs, own_header_lines());
    std::string subject;
    if (!(flags & FORWARD) && !send_state.subject_buf.empty())
        subject = "Subject: " + encoded_header(send_state.subject_buf, false) + "\n";
    write_address_lines(outputs, prefix, folded_lists(true), subject);
    if (!(flags & FORWARD)) put_all(outputs, mime_lines(letter, letter_headers_8bit(send_state.subject_buf)));
    flush_all(outputs);
    if (!(flags & FORWARD)) {
        put_all(outputs, "\r\n");
        flush_all(outputs);
    }
    return std::ftell(letter);
}

// Where one line of an edited header block goes.
enum class dest_t { nowhere, all, records };

// What edited_line_dest has learned from the lines so far; one object must serve the whole block,
// since later lines depend on earlier ones and edited_form fills the gaps from it at the end.
struct edited_scan_t {
    bool seen_from = false;     // a From: line was in the block
    bool other_from = false;    // one naming someone else was replaced already
    bool seen_date = false;     // a Date: line was in the block
    std::string subject;        // the last Subject: line
    dest_t last = dest_t::nowhere;  // where the previous header line went
};

// The prefix must be given in lower case, because only s is converted. A line shorter than the
// prefix simply does not match.
bool starts_with_ci(std::string_view s, std::string_view prefix) {
    return lower_case(s.substr(0, prefix.size())) == prefix;
}

bool is_header_line(std::string_view line) {
    // The colon must come before any blank: "Subject: hi" is a header line, while "Dear Ann: hi"
    // is body text because its first blank comes earlier.
    std::size_t at = line.find_first_of(" \t:");
    return at != std::string_view::npos && line[at] == ':';
}

// Decides where one header line goes; may rewrite it.
dest_t edited_line_dest(std::string& line, edited_scan_t& scan) {
    // A continuation line shares the fate of the header it continues, so a dropped To: takes its
    // folded lines with it. At the top of the block, with no header before it, such a line is
    // dropped. The caller has ruled out an empty line, which line[0] relies on.
    if (line[0] == ' ' || line[0] == '\t') return scan.last;
    if (starts_with_ci(line, "resent-")) {
        print("You can't use \"Resent-\" headers in edited messages.\n");
        // The rest is judged as an ordinary header, so "Resent-To: bob" becomes "To: bob" and is
        // dropped below.
        line.erase(0, 7);
    }
    std::size_t colon = line.find(':');
    if (colon == std::string::npos || skip_blanks(std::string_view(line).substr(colon + 1)).empty())
        return dest_t::nowhere;
    // These are dropped because write_address_lines writes the recipients, mailer and status
    // itself, or because they are not meant to leave with the letter.
    for (const char* name : {"to:", "cc:", "bcc:", "fcc:", "x-mailer:", "status:"})
        if (starts_with_ci(line, name)) return dest_t::nowhere;
    if (starts_with_ci(line, "date:")) {
        if (scan.seen_date) {
            print("You can't change or add date headers.\n");
            return dest_t::nowhere;
        }
        // The first Date: line is kept in place but gets the current time; recording it stops
        // edited_form from adding another.
        scan.seen_date = true;
        line = "Date: " + rfc_date(platform::now());
        return dest_t::all;
    }
    if (starts_with_ci(line, "subject:")) {
        // Held back so that write_address_lines can put it after To:; with several Subject: lines
        // the last one wins.
        scan.subject = line;
        return dest_t::nowhere;
    }
    if (starts_with_ci(line, "from:")) {
        scan.seen_from = true;
        std::string others = line.substr(colon + 1);
        // If nothing is left after the user's own addresses are removed, the line names only the
        // user and stays as typed. Otherwise the login's From: line replaces it once, and further
        // ones naming others are dropped.
        take_me_off(&others);
        if (skip_blanks(others).empty()) return dest_t::records;
        if (scan.other_from) return dest_t::nowhere;
        scan.other_from = true;
        line = default_from_line("");
        // The caller adds the line end, so the one from default_from_line is taken off.
        line.pop_back();
        return dest_t::records;
    }
    return dest_t::all;
}

// An edited header line as it goes out: non-ASCII text as encoded words (in headers that
// name people, only the names). A folded line is encoded as text.
std::string encoded_line(const std::string& line) {
    if (!text_on() || !has_8bit(line)) return line;
    std::size_t start = line.find_first_not_of(" \t");
    std::size_t colon = start == 0 ? line.find(':') : std::string::npos;
    if (colon == std::string::npos)
        return line.substr(0, start) + encoded_header(std::string_view(line).substr(start), false);
    std::string name = lower_case(line.substr(0, colon));
    bool people = name == "from" || name == "reply-to" || name == "sender" || name == "to" ||
                  name == "cc" || name == "bcc";
    std::string_view value = skip_blanks(std::string_view(line).substr(colon + 1));
    return line.substr(0, colon + 1) + " " + encoded_header(value, people);
}

long edited_form(std::FILE* letter, const outputs_t& outputs, std::uint32_t flags) {
    if (!(flags & SEND_NOW)) std::rewind(letter);
    edited_scan_t scan;
    std::string line;
    std::optional<std::string> ended_on;  // the body line that ended the scan
    // Whole lines: the tail of a long header line must not end the block as a body line.
    while (platform::read_line(letter, line, std::string::npos)) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::size_t end = line.find_last_not_of(" \t");
        line.resize(end == std::string::npos ? 0 : end + 1);
        if (line.empty()) break;
        if (line[0] != ' ' && line[0] != '\t' && !is_header_line(line)) {
            ended_on = line;
            break;
        }
        scan.last = edited_line_dest(line, scan);
        if (scan.last != dest_t::nowhere)
            put_all(outputs, encoded_line(line) + "\n", scan.last == dest_t::records);
    }
    folded_lists_t lists = folded_lists(true);
    if (!scan.seen_from) put_all(outputs, from_line(""), true);
    if (!scan.seen_date) put_all(outputs, date_line(""), true);
    std::string subject;
    if (scan.subject.size() > 9)
        subject = scan.subject.substr(0, 9) + encoded_header(scan.subject.substr(9), false) + "\n";
    write_address_lines(outputs, "", lists, subject);
    std::string mime = mime_lines(letter, letter_headers_8bit(scan.subject));
    // The body line that ended the scan was read already.
    if (mime.empty() && ended_on && has_8bit(*ended_on))
        mime = mime_lines(letter, true);
    put_all(outputs, mime);
    flush_all(outputs);
    if (ended_on)
        put_all(outputs, *ended_on + "\r\n");
    else if (!(flags & FORWARD))
        put_all(outputs, "\r\n");
    flush_all(outputs);
    return std::ftell(letter);
}

}  // namespace

std::string from_line(std::string_view prefix) {
    if (!is_set("no_hdrs")) {
        const option_entry* mine = nullptr;
        // The loop runs to the end, so with several From: entries the last one counts.
        for (const option_entry& e : settings_state.hdr_list)
            if (e.name == "From:") mine = &e;
        if (mine) return std::string(prefix) + "From: " + std::string(skip_blanks(mine->value)) + "\n";
    }
    return default_from_line(prefix);
}

std::string set_header(std::string_view prompt, std::string_view current, bool interactive,
                       bool* input_ended) {
    if (input_ended) *input_ended = false;
    print(prompt);
    flush_output();
    if (!interactive) {
        // Shown whole: a recipient list is never cut here.
        std::string answer(current);
        print(answer + "\n");
        return answer;
    }
    if (!current.empty()) {
        if (core_state.glob_flags & ECHO_FLAG) {
            print("WARNING: -e flag! Type the line over.\n" + std::string(prompt));
        } else {
            core_state.glob_flags |= QUOTE_MACRO;
            (void)push_input(current);
        }
    }
    // No wrapping while a header is typed; the wrap column comes back however the
    // line ends, an interrupt included.
    struct wrap_guard_t {
        int saved = settings_state.wrap_column;
        ~wrap_guard_t() { settings_state.wrap_column = saved; }
    } wrap;
    flags_guard_t getting(IS_GETTING);
    if (!prompt.empty()) settings_state.wrap_column = 0;
    core_state.glob_flags |= IS_GETTING;
    std::string answer;
    if (edit_line(answer, MAXLINELEN) < 0) {
        print("\n");
        answer.clear();
        if (input_ended) *input_ended = true;
    }
    if (core_state.debug > 1) print("returning (" + answer + ") from set_header\n");
    return answer;
}

long write_headers(std::FILE* letter, const std::vector<std::FILE*>& outputs,
                   std::uint32_t send_flags, std::uint32_t send_flags2) {
    (void)send_flags2;
    // This test comes first because the other two forms read or query the letter.
    if (!letter) return editing_form();
    if (send_flags & EDIT_HDRS) return edited_form(letter, outputs, send_flags);
    return generated_form(letter, outputs, send_flags);
}

}  // namespace pelm
