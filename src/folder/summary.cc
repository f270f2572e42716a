#include "folder/summary.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "base/base.h"
#include "folder/folder.h"
#include "platform/console.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::size_t FIELD_MAX = 255;
constexpr std::string_view TO_PREFIX = "TO: ";
// Widths beyond any line only pad what is cut anyway; saturating keeps the arithmetic safe.
constexpr std::size_t NUMBER_CAP = 1000000;

// What the directives show of one message.
struct summary_fields_t {
    std::string from;      // sender, or "TO: " and the recipient for the user's own mail
    std::string name;      // the sender's (or recipient's) full name, may be empty
    std::string address;   // the sender's (or recipient's) bare address, may be empty
    std::string to;        // the recipients
    std::string subject;   // the subject
    date_parts_t date;     // the date broken down
    bool to_prefix = false;  // the user sent it: address fields begin with "TO: "
};

char state_letter(std::uint32_t f) {
    if (f & DELETE) return '*';
    if (f & PRESERVE) return 'P';
    if (f & SAVED) return 'S';
    if ((f & OLD) && (f & UNREAD)) return 'U';
    if (f & PRINTED) return 'p';
    if (f & FORWARD) return 'f';
    if (f & UNREAD) return 'N';
    return ' ';
}

std::string fixed_prefix(int n) {
    // The number right-aligned in four columns, then a blank; a folder of 10,000 messages
    // or more widens the column to its largest number, so that the columns stay aligned.
    std::string out = std::to_string(n + 1);
    const std::size_t width = std::max<std::size_t>(4, std::to_string(folder_state.msg_cnt()).size());
    if (out.size() < width) out.insert(0, width - out.size(), ' ');
    out += ' ';
    std::uint32_t f = folder_state.msg[n].m_flags;
    out += n == folder_state.current_msg ? '>' : ' ';
    out += state_letter(f);
    out += (f & REPLIED) ? 'r' : ' ';
    out += ' ';
    return out;
}

std::string cut(std::optional<std::string> value) {
    if (!value) return {};
    if (value->size() > FIELD_MAX) value->resize(cut_to_bytes(*value, FIELD_MAX));
    return std::move(*value);
}

// What the reader sees of a header value of message n.
std::string shown(int n, std::string value) { return shown_header_text(n, std::move(value)); }

std::string recipients(int n) {
    for (const char* name : {"resent-to", "to", "apparently-to"})
        if (auto v = header_field(n, name)) return cut(std::move(v));
    return {};
}

std::string sender(int n) {
    if (auto from = header_field(n, "from")) return *from;
    std::string derived = reply_to(n, false);
    return derived.empty() ? "unknown" : derived;
}

// The part of the sender that names its user: after the last '!', else after '<'.
std::string_view user_part(std::string_view from) {
    std::size_t k = from.rfind('!');
    if (k == std::string_view::npos) k = from.find('<');
    return k == std::string_view::npos ? from : from.substr(k + 1);
}

// The user's own mail is summarised by its recipient.
bool sent_by_me(summary_fields_t& s) {
    std::string_view login = core_state.login_name;
    if (login.empty() || user_part(s.from).substr(0, login.size()) != login) return false;
    take_me_off(&s.from, own_addresses());
    return s.from.empty();
}

summary_fields_t gather(int n, int summary_mode) {
    summary_fields_t s;
    s.to = recipients(n);
    s.from = sender(n);
    if (summary_mode == 1 && sent_by_me(s)) {
        (void)get_name_n_addr(s.to, &s.name, &s.address);
        s.from = std::string(TO_PREFIX) + (s.name.empty() ? s.address : s.name);
        if (!s.name.empty()) s.name.insert(0, TO_PREFIX);
        if (!s.address.empty()) s.address.insert(0, TO_PREFIX);
        s.to_prefix = true;
    } else {
        (void)get_name_n_addr(s.from, &s.name, &s.address);
    }
    // Names and addresses are split on the stored text, so that a decoded comma or angle
    // bracket cannot change where they part; then each is decoded for the reader.
    s.to = cut(shown(n, std::move(s.to)));
    s.from = shown(n, std::move(s.from));
    s.name = shown(n, std::move(s.name));
    s.address = shown(n, std::move(s.address));
    const message_t& m = folder_state.msg[n];
    bool received = core_state.glob_flags & DATE_RECV;
    s.date = date_to_string(received ? m.m_date_recv : m.m_date_sent, core_state.glob_flags);
    if (auto subject = header_field(n, "subject")) s.subject = cut(shown(n, std::move(*subject)));
    return s;
}

// The summary text, never longer than SUMMARY_MAX, with the column that tabs align to.
class line_t {
public:
    void put(std::string_view text) {
        std::size_t room = SUMMARY_MAX - std::min(SUMMARY_MAX, out_.size());
        out_ += text.substr(0, cut_to_bytes(text, room));
        column_ += text_cells(text);
    }
    void put(char c) { put(std::string_view(&c, 1)); }
    void newline() {
        put('\n');
        column_ = 1;
    }
    void tab() {
        do put(' ');
        while (column_ % 8 != 0 && out_.size() < SUMMARY_MAX);
    }
    std::string finish() {
        while (!out_.empty() && (out_.back() == ' ' || out_.back() == '\t')) out_.pop_back();
        return std::move(out_);
    }

private:
    std::string out_;
    std::size_t column_ = 0;
};

// One directive's layout: "-", width, "." and precision.
struct directive_t {
    bool right = false;      // "-": right-justified (the default is left)
    std::size_t width = 0;   // 0: none
    bool has_precision = false;
    std::size_t precision = 0;

    // The most an address field may show before leading hosts are dropped; 0 for no limit.
    std::size_t limit() const {
        if (width == 0) return 0;
        return has_precision ? std::min(width, precision) : width;
    }
};

std::size_t read_number(std::string_view fmt, std::size_t* i) {
    std::size_t value = 0;
    while (*i < fmt.size() && fmt[*i] >= '0' && fmt[*i] <= '9') {
        value = std::min(NUMBER_CAP, value * 10 + static_cast<std::size_t>(fmt[*i] - '0'));
        ++*i;
    }
    return value;
}

directive_t read_directive(std::string_view fmt, std::size_t* i) {
    directive_t d;
    if (*i < fmt.size() && fmt[*i] == '-') {
        d.right = true;
        ++*i;
    }
    d.width = read_number(fmt, i);
    if (*i < fmt.size() && fmt[*i] == '.') {
        ++*i;
        d.has_precision = true;
        d.precision = read_number(fmt, i);
    }
    return d;
}

// Drops leading "host!" components until the address fits below limit; the user's own
// mail keeps its "TO: " in front of what remains.
std::string shorten(std::string value, std::size_t limit, bool to_prefix) {
    if (limit == 0 || text_cells(value) <= limit) return value;
    std::size_t max = to_prefix ? (limit > TO_PREFIX.size() ? limit - TO_PREFIX.size() : 0) : limit;
    std::size_t start = 0;
    while (text_cells(std::string_view(value).substr(start)) >= max) {
        std::size_t bang = value.find('!', start);
        if (bang == std::string::npos) break;
        start = bang + 1;
    }
    if (start == 0) return value;
    if (to_prefix && start >= TO_PREFIX.size()) {
        start -= TO_PREFIX.size();
        value.replace(start, TO_PREFIX.size(), TO_PREFIX);
    }
    return value.substr(start);
}

// Widths and precisions count terminal cells; a cut never splits a character.
void convert(line_t& line, std::string_view value, const directive_t& d) {
    if (d.has_precision)
        value = value.substr(0, cut_to_cells(value, d.precision));
    else if (d.width > 0)
        value = value.substr(0, cut_to_cells(value, d.width));
    std::size_t cells = text_cells(value);
    std::size_t pad = d.width > cells ? std::min(d.width - cells, SUMMARY_MAX) : 0;
    std::string blanks(pad, ' ');
    if (d.right) line.put(blanks);
    line.put(value);
    if (!d.right) line.put(blanks);
}

std::string number_text(long long v) { return std::to_string(v); }

// The value of directive letter fmt[*i] (advanced past it and any ?name?), or none for a
// letter that shows nothing. *address_field tells whether it may be shortened.
std::optional<std::string> directive_value(int n, std::string_view fmt, std::size_t* i,
                                           const summary_fields_t& s, bool* address_field) {
    *address_field = false;
    char letter = fmt[(*i)++];
    switch (letter) {
    case 'f': *address_field = true; return s.from;
    case 'n':
        if (!s.name.empty()) return s.name;
        *address_field = true;
        return s.from;
    case 'a':
        *address_field = true;
        return s.address.empty() ? s.from : s.address;
    case 't': return s.to;
    case 's': return s.subject;
    case 'd': return s.date.whole;
    case 'D': case 'W': return s.date.weekday;
    case 'M': return s.date.month;
    case 'N': return s.date.day;
    case 'T': return s.date.time;
    case 'Y': return s.date.year;
    case 'y': return s.date.year.substr(s.date.year.size() >= 2 ? s.date.year.size() - 2 : 0);
    case 'Z': return s.date.zone;
    case 'l': return number_text(folder_state.msg[n].m_lines);
    case 'c': return number_text(folder_state.msg[n].m_size);
    case 'i': return shown(n, header_field(n, "message-id").value_or(""));
    case '%': return std::string("%");
    case '?': {
        // Without the closing '?' the rest of the format names the header.
        std::size_t close = fmt.find('?', *i);
        std::string_view name = fmt.substr(*i, close == std::string_view::npos ? fmt.size() - *i
                                                                                : close - *i);
        *i = close == std::string_view::npos ? fmt.size() : close + 1;
        return shown(n, header_field(n, name).value_or(""));
    }
    default: return std::nullopt;
    }
}

void put_escape(line_t& line, std::string_view fmt, std::size_t* i) {
    if (*i >= fmt.size()) return;
    char c = fmt[(*i)++];
    if (c == 'n')
        line.newline();
    else if (c == 't')
        line.tab();
    else
        line.put(c);
}

}  // namespace

std::string format_hdr(int n, std::string_view fmt, int summary_mode) {
    // A summary reads several headers of the one message.
    header_block_scope_t one_block;
    summary_fields_t s = gather(n, summary_mode);
    line_t line;
    line.put(fixed_prefix(n));
    std::size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i++];
        if (c == '\\') {
            put_escape(line, fmt, &i);
            continue;
        }
        if (c != '%') {
            line.put(c);
            continue;
        }
        directive_t d = read_directive(fmt, &i);
        if (i >= fmt.size()) break;
        bool address_field = false;
        auto value = directive_value(n, fmt, &i, s, &address_field);
        if (!value) continue;
        if (address_field) *value = shorten(std::move(*value), d.limit(), s.to_prefix);
        convert(line, *value, d);
    }
    return line.finish();
}

std::string hdr_line(int n) {
    std::string line = format_hdr(n, settings_state.hdr_format, 1);
    // A line as wide as the window would wrap on it; redirected output keeps it whole.
    if (std::optional<platform::window_t> window = platform::window_size()) {
        cut_to_columns(line, static_cast<std::size_t>(window->cols));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    }
    return line;
}

void cut_to_columns(std::string& line, std::size_t columns) {
    // Under the locale's character set wide characters take two cells.
    if (text_on()) {
        line.resize(cut_to_cells(line, columns));
        return;
    }
    std::size_t used = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A UTF-8 continuation byte shares the column of the byte that began its character.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
        if (used++ == columns) {
            line.resize(i);
            return;
        }
    }
}

}  // namespace pelm
