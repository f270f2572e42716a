#include "folder/loose.h"

#include "base/base.h"
#include "folder/folder_state.h"
#include "folder/load.h"
#include "folder/msg_access.h"
#include "platform/platform.h"
#include "text/dates.h"

namespace pelm {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

std::size_t skip_blanks(std::string_view s, std::size_t i) {
    while (i < s.size() && is_blank(s[i])) ++i;
    return i;
}

std::size_t word_end(std::string_view s, std::size_t i) {
    while (i < s.size() && !is_blank(s[i]) && !is_line_end(s[i])) ++i;
    return i;
}

std::string_view without_line_end(std::string_view s) {
    while (!s.empty() && is_line_end(s.back())) s.remove_suffix(1);
    return s;
}

// The parts of a separator line: the sender word, and for the list-archive form the host.
struct loose_parts_t {
    std::string_view sender;
    std::string_view host;   // empty unless the line has the list-archive form
    std::size_t rest = 0;    // where the text after the sender (or the host) begins
};

std::optional<loose_parts_t> loose_parts(std::string_view line) {
    if (line.substr(0, 5) != "From ") return std::nullopt;
    loose_parts_t p;
    std::size_t b = skip_blanks(line, 5);
    std::size_t e = word_end(line, b);
    if (e == b) return std::nullopt;
    p.sender = line.substr(b, e - b);
    p.rest = e;
    std::size_t at = skip_blanks(line, e);
    if (at > e && line.substr(at, 2) == "at" && at + 2 < line.size() && is_blank(line[at + 2])) {
        std::size_t hb = skip_blanks(line, at + 3);
        std::size_t he = word_end(line, hb);
        std::string_view host = line.substr(hb, he - hb);
        // An address already whole, or no host, is not that form.
        if (!host.empty() && host.find('@') == std::string_view::npos &&
            p.sender.find('@') == std::string_view::npos) {
            p.host = host;
            p.rest = he;
        }
    }
    return p;
}

// The line end of a line, LF when it has none.
std::string_view line_end_of(std::string_view line) {
    return line.size() >= 2 && line.substr(line.size() - 2) == "\r\n" ? "\r\n" : "\n";
}

// The first line of message index n, none when it cannot be read.
std::optional<std::string> first_line(int n) { return msg_get(n, MAXMSGLINE); }

bool has_only_loose_form(int n) {
    auto line = first_line(n);
    return line && !separator_date(*line);
}

// Nothing but empty LF lines, which the strict reading passes over as well.
bool strict_reading_passes(std::string_view text) {
    for (char c : text)
        if (c != '\n') return false;
    return true;
}

// Whether the file at path is read by the separator rule: after the empty lines that rule
// passes over, its first line is a strict separator. An empty or unreadable file is not.
bool read_by_separator_rule(const std::string& path) {
    platform::file_t in = platform::open_stream(path, "r");
    if (!in) return false;
    std::string line;
    while (platform::read_line(in.get(), line, MAXLINELEN)) {
        if (line == "\n") continue;
        return separator_date(line).has_value();
    }
    return false;
}

// The last bytes (at most 3) of what the file at path holds once what went through out is
// in it: up to out's position when rewriting (the old text beyond it is about to go),
// up to the file's end when appending. None when they cannot be read.
std::optional<std::string> written_tail(std::FILE* out, const std::string& path,
                                        bool appending) {
    if (std::fflush(out) != 0) return std::nullopt;
    platform::file_t in = platform::open_stream(path, "r");
    if (!in || std::fseek(in.get(), 0, SEEK_END) != 0) return std::nullopt;
    long end = appending ? std::ftell(in.get()) : std::ftell(out);
    if (end <= 0) return std::string();
    long from = end >= 3 ? end - 3 : 0;
    if (std::fseek(in.get(), from, SEEK_SET) != 0) return std::nullopt;
    std::string tail(static_cast<std::size_t>(end - from), '\0');
    tail.resize(std::fread(tail.data(), 1, tail.size(), in.get()));
    return tail;
}

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool write_text(std::FILE* out, std::string_view text) {
    return text.empty() || std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// Before a message whose separator line has only the loose form goes through out into the
// file at path (rewritten or appended to): the empty line the loose reading needs before it.
bool write_gap(std::string_view line, std::FILE* out, const std::string& path, bool appending) {
    auto tail = written_tail(out, path, appending);
    // Unreadable, the text written counts as ending without a line end: at worst an
    // empty line too many, never a message joined to the one before.
    std::string_view t = tail ? std::string_view(*tail) : std::string_view("x");
    if (t.empty() || ends_with(t, "\n\n") || ends_with(t, "\n\r\n")) return true;
    std::string_view end = line_end_of(line);
    std::string gap(end);
    // A message without a final line end gets one first.
    if (!ends_with(t, "\n")) gap += end;
    return write_text(out, gap);
}

}  // namespace

bool is_bare_line_end(std::string_view line) { return line == "\n" || line == "\r\n"; }

bool is_blanks_only(std::string_view line) {
    std::string_view body = without_line_end(line);
    // A CR inside the line is not a line end.
    if (line.size() - body.size() == 1 && line.back() == '\r') return false;
    if (line.size() - body.size() == 2 && line.substr(line.size() - 2) != "\r\n") return false;
    for (char c : body)
        if (!is_blank(c)) return false;
    return true;
}

bool begins_header_line(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] > ' ' && line[i] < 0x7f && line[i] != ':') ++i;
    return i > 0 && i < line.size() && line[i] == ':';
}

bool has_loose_form(std::string_view line) { return loose_parts(line).has_value(); }

std::optional<std::string> list_archive_sender(std::string_view line) {
    auto p = loose_parts(line);
    if (!p || p->host.empty()) return std::nullopt;
    return std::string(p->sender) + "@" + std::string(p->host);
}

std::optional<std::string> loose_separator_date(std::string_view line, std::time_t now) {
    auto p = loose_parts(line);
    if (!p) return std::nullopt;
    std::string_view rest = without_line_end(line.substr(p->rest));
    rest = rest.substr(std::min(rest.size(), skip_blanks(rest, 0)));
    if (rest.empty()) return std::nullopt;
    return parse_date(rest, core_state.glob_flags & ~WARNING, now);
}

bool loose_folder_start(std::FILE* f) {
    std::string line;
    bool first = true;
    for (;;) {
        if (!platform::read_line(f, line, MAXLINELEN)) return false;
        if (first && line.compare(0, BYTE_ORDER_MARK.size(), BYTE_ORDER_MARK) == 0)
            line.erase(0, BYTE_ORDER_MARK.size());
        first = false;
        if (!is_blanks_only(line) || line.empty()) break;
    }
    if (line.empty()) return false;
    if (separator_date(line)) return true;
    if (line.back() != '\n' || !has_loose_form(line)) return false;
    std::string next;
    return platform::read_line(f, next, MAXLINELEN) && begins_header_line(next);
}

loose_layout_t::loose_layout_t(const std::function<bool(int)>& kept) {
    active_ = folder_state.loose;
    if (!active_) return;
    int first = -1;
    bool later_loose = false;
    for (int i = 0; i < folder_state.msg_cnt() && !later_loose; ++i) {
        if (!kept(i)) continue;
        if (first < 0)
            first = i;
        else
            later_loose = has_only_loose_form(i);
    }
    marker_ = first >= 0 && later_loose && !has_only_loose_form(first) &&
              strict_reading_passes(folder_state.preamble);
}

bool loose_layout_t::begin(std::FILE* out) {
    if (!active_) return true;
    if (!write_text(out, folder_state.preamble)) return false;
    return !marker_ || write_text(out, " \n");
}

bool loose_layout_t::before(int i, std::FILE* out) {
    if (!active_) return true;
    bool start = at_start_;
    at_start_ = false;
    if (start) return true;
    auto line = first_line(i);
    return !line || separator_date(*line) || write_gap(*line, out, core_state.mailfile, false);
}

bool keep_loose_apart(int n, std::FILE* out, const std::string& path, std::uint32_t* flags) {
    // A folder read by the separator rule has only strict separators: nothing to check.
    if (!folder_state.loose) return true;
    auto line = first_line(n);
    if (!line || separator_date(*line)) return true;
    // A file read by that rule takes the message under a strict separator, which needs no
    // empty line before it.
    if (read_by_separator_rule(path)) {
        *flags |= STRICT_FROM;
        return true;
    }
    return write_gap(*line, out, path, true);
}

std::string strict_separator(std::string_view line, const std::string& date, std::time_t now) {
    std::string sender = list_archive_sender(line).value_or("");
    if (sender.empty()) {
        std::size_t from = skip_blanks(line, 5);
        sender = std::string(line.substr(from, word_end(line, from) - from));
    }
    bool known = !date.empty() && date != NO_DATE;
    std::string strict = "From " + sender + " " +
                         date_ctime(known ? date : std::to_string(now) + "XXX");
    // Too long to be read back as one line, it would not be a separator either.
    return strict.size() > MAXLINELEN ? std::string(line) : strict;
}

std::string strict_separator_of(int n, std::string_view line) {
    // A piece of a longer line is left alone: the rest would follow it as a line.
    if (line.empty() || line.back() != '\n' || separator_date(line)) return std::string(line);
    const message_t& m = folder_state.msg[n];
    const std::string& date = m.m_date_recv != NO_DATE ? m.m_date_recv : m.m_date_sent;
    return strict_separator(line, date, platform::now());
}

}  // namespace pelm
