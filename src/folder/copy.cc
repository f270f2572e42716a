#include "folder/copy.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "folder/folder.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

// What the flags and the variables ask of one copy.
struct copy_plan_t {
    std::uint32_t flags = 0;
    bool squeeze = false;                  // runs of empty lines become one
    std::optional<std::string> show_hdrs;  // only these headers, when set
    std::string indent;                    // before every line, with INDENT
    int top_budget = 0;                    // with TOP_ONLY: body lines + 1
};

// Where the copy is inside the message.
struct copy_pos_t {
    bool in_header = true;       // still in the header block
    bool last_empty = false;     // the last line kept was empty (squeezing)
    bool header_dropped = false; // the last header was dropped: so are its continuations
    bool status_pending = false; // the fresh Status line is still to be written
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool is_name_separator(char c) { return c == ':' || c == ',' || c == ' ' || c == '\t'; }

bool listed_in(std::string_view names, std::string_view name) {
    std::size_t i = 0;
    while (i < names.size()) {
        while (i < names.size() && is_name_separator(names[i])) ++i;
        std::size_t start = i;
        while (i < names.size() && !is_name_separator(names[i])) ++i;
        if (i > start && same_name(names.substr(start, i - start), name)) return true;
    }
    return false;
}

bool ignored(std::string_view name) {
    for (const option_entry& e : settings_state.ignore_list)
        if (same_name(e.name, name)) return true;
    return false;
}

// The leading integer of a value, as atoi reads it.
int int_value(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (v < 1000000000) v = v * 10 + (text[i] - '0');
    return static_cast<int>(negative ? -v : v);
}

bool is_empty_line(std::string_view line) {
    return !line.empty() && (line[0] == '\n' || line[0] == '\r');
}

copy_plan_t make_plan(std::uint32_t flags) {
    copy_plan_t plan;
    if (flags & TOP_ONLY) {
        auto top = get_var("toplines");
        plan.top_budget = top ? int_value(*top) : settings_state.crt;
    }
    if (flags & UPDATE_STATUS) {
        flags |= NO_IGNORE;
    } else if (flags & NO_IGNORE) {
        if (auto always = get_var("alwaysignore"); always && always->empty()) flags &= ~NO_IGNORE;
    }
    if (!(flags & NO_IGNORE)) {
        plan.squeeze = is_set("squeeze");
        plan.show_hdrs = get_var("show_hdrs");
    }
    if (flags & INDENT) {
        auto indent = get_var("indent_str");
        plan.indent = indent ? *indent : "> ";
    }
    plan.flags = flags;
    return plan;
}

// To the stream, or to the pager when there is none. -1 when the write failed or the user
// quit the pager.
int write_text(std::FILE* out, std::string_view text) {
    if (!out) return pager_text(text) == -1 ? -1 : 0;
    if (text.empty()) return 0;
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() ? 0 : -1;
}

// The summary of message n in the format fmt without its fixed 9-character prefix.
int write_indent_line(int n, std::FILE* out, const std::string& fmt) {
    std::string line = format_hdr(n, fmt, 0);
    line.erase(0, std::min<std::size_t>(9, line.size()));
    line += '\n';
    return write_text(out, line);
}

// One whole line of the message, however long: it is read in pieces of one line buffer,
// but a line is filtered, indented and counted as one, so that a long header stays in the
// header block and no indent lands inside a line. Never reads past the message's bytes.
bool read_message_line(std::FILE* f, std::int64_t& left, std::string& line) {
    line.clear();
    std::string piece;
    while (left > 0 && platform::read_line(f, piece, MAXLINELEN)) {
        if (static_cast<std::int64_t>(piece.size()) > left)
            piece.resize(static_cast<std::size_t>(left));
        left -= static_cast<std::int64_t>(piece.size());
        line += piece;
        if (piece.back() == '\n') break;
    }
    return !line.empty();
}

// Where the copy reads the message's lines: the working copy (at most `left` more bytes),
// or, for the message as shown, a text in memory.
class line_source_t {
public:
    line_source_t(std::FILE* f, std::int64_t left, std::optional<std::string> shown)
        : f_(f), left_(left), shown_(std::move(shown)) {}

    bool next(std::string& line) {
        if (!shown_) return read_message_line(f_, left_, line);
        std::size_t nl = shown_->find('\n', at_);
        std::size_t end = nl == std::string::npos ? shown_->size() : nl + 1;
        line.assign(*shown_, at_, end - at_);
        at_ = end;
        return !line.empty();
    }
    bool from_file() const { return !shown_; }
    std::int64_t left() const { return left_; }

private:
    std::FILE* f_;
    std::int64_t left_;
    std::optional<std::string> shown_;
    std::size_t at_ = 0;
};

// The body copies in blocks of this size once no rule looks at single lines any more.
constexpr std::size_t BULK_BLOCK = 64 * 1024;

// The rest of a message written as it stands, chunk by chunk. Lines are counted as the
// line-by-line copy counts them: each LF ends one, and bytes after the last LF make one
// more. Without headers an empty last line is left out, so the line that holds the last
// byte so far waits in held_ (which has no LF but possibly its last byte).
class bulk_copy_t {
public:
    bulk_copy_t(std::FILE* out, bool drop_empty_last) : out_(out), drop_(drop_empty_last) {}

    bool feed(std::string_view chunk) {
        if (chunk.empty()) return true;
        any_ = true;
        // A whole block of body text: counted in one pass, not a search per line.
        newlines_ += static_cast<int>(count_lf(chunk));
        ended_ = chunk.back() == '\n';
        if (!drop_) return write_text(out_, chunk) == 0;
        std::size_t nl = chunk.substr(0, chunk.size() - 1).rfind('\n');
        if (nl != std::string_view::npos) {
            if (write_text(out_, held_) < 0 || write_text(out_, chunk.substr(0, nl + 1)) < 0)
                return false;
            held_.assign(chunk.substr(nl + 1));
        } else if (!held_.empty() && held_.back() == '\n') {
            if (write_text(out_, held_) < 0) return false;
            held_.assign(chunk);
        } else {
            held_.append(chunk);
        }
        return true;
    }

    // Whether the text fed so far ends with a line end (true before any).
    bool ended() const { return !any_ || ended_; }

    // The lines written in all, or -1 when a write failed.
    int finish() {
        int lines = newlines_ + (any_ && !ended_ ? 1 : 0);
        if (held_.empty()) return lines;
        if (is_empty_line(held_)) return lines - 1;
        return write_text(out_, held_) < 0 ? -1 : lines;
    }

private:
    std::FILE* out_;
    const bool drop_;
    std::string held_;
    int newlines_ = 0;
    bool any_ = false;
    bool ended_ = false;
};

// Copies the line in hand and the message's remaining `left` bytes of f in blocks; the
// lines written, or -1 when a write failed. A short read ends the message there, as it
// ends the line-by-line copy. *ended tells whether the text copied ends with a line end.
int copy_rest(std::FILE* f, std::int64_t left, std::FILE* out, std::string_view line,
              bool drop_empty_last, bool* ended) {
    bulk_copy_t copy(out, drop_empty_last);
    if (!copy.feed(line)) return -1;
    // One block for the whole session: a write-back copies hundreds of messages.
    static std::vector<char> block(BULK_BLOCK);
    while (left > 0) {
        platform::poll();
        std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
        std::size_t got = std::fread(block.data(), 1, want, f);
        if (!copy.feed(std::string_view(block.data(), got))) return -1;
        if (got < want) break;
        left -= static_cast<std::int64_t>(got);
    }
    *ended = copy.ended();
    return copy.finish();
}

enum class verdict_t { keep, drop };

// Header filtering: the ignore list, show_hdrs, or for a forward only the Status header.
verdict_t filter_header(const copy_plan_t& plan, copy_pos_t& pos, std::string_view line) {
    std::size_t at = line.find_first_of(" \t:");
    if (at == std::string_view::npos) {
        pos.in_header = false;
        return verdict_t::keep;
    }
    if (pos.header_dropped && line[at] != ':') return verdict_t::drop;
    // A blank before any colon: the separator line or a malformed line, always kept.
    if (line[at] != ':') return verdict_t::keep;
    std::string_view name = line.substr(0, at);
    if (plan.flags & FORWARD)
        pos.header_dropped = same_name(name, "status");
    else if (plan.show_hdrs)
        pos.header_dropped = !listed_in(*plan.show_hdrs, name);
    else
        pos.header_dropped = ignored(name);
    return pos.header_dropped ? verdict_t::drop : verdict_t::keep;
}

}  // namespace

std::string status_header(std::uint32_t m_flags) {
    std::string line = "Status: O";
    if (!(m_flags & (UNREAD | PRESERVE))) line += 'R';
    if (m_flags & SAVED) line += 'S';
    if (m_flags & REPLIED) line += 'r';
    if (m_flags & PRINTED) line += 'p';
    if (m_flags & FORWARD) line += 'f';
    line += "\r\n";
    return line;
}

int copy_msg(int n, std::FILE* out, std::uint32_t flags) {
    copy_plan_t plan = make_plan(flags);
    const bool no_header = (plan.flags & NO_HEADER) != 0;
    // A whole message that renews its Status header goes into a folder, where another
    // message may follow it.
    const bool renewing = (plan.flags & UPDATE_STATUS) != 0 && !no_header;
    const bool filtering = !(plan.flags & NO_IGNORE) || (plan.flags & FORWARD);
    if (plan.flags & INDENT) {
        if (auto pre = get_var("pre_indent_str"); pre && write_indent_line(n, out, *pre) < 0)
            return -1;
    }
    // The message as shown is read before the copy positions the working copy for itself.
    std::optional<std::string> shown;
    if ((plan.flags & DECODED) && folder_state.shown_source) shown = folder_state.shown_source(n);
    if (!msg_get(n, 0)) {
        sys_error("Unable to find msg " + std::to_string(n + 1));
        return -1;
    }
    std::FILE* f = folder_state.tmpf.get();
    const message_t& m = folder_state.msg[n];
    line_source_t source(f, m.m_size, std::move(shown));
    copy_pos_t pos;
    pos.status_pending = (plan.flags & UPDATE_STATUS) != 0;
    int lines = 0;
    bool ended = true;  // the last line written ends with LF
    std::string line, next;
    // Once the header block is behind and no rule looks at single lines, the rest goes in
    // blocks.
    const bool bulk_body = out && !plan.squeeze && source.from_file() &&
                           !(plan.flags & (INDENT | TOP_ONLY));
    bool have = source.next(line);
    // Into a file read by the separator rule, a loose separator would not start a message.
    if (have && (plan.flags & STRICT_FROM)) line = strict_separator_of(n, line);
    while (have) {
        if (bulk_body && !pos.in_header && !pos.status_pending) {
            int rest = copy_rest(f, source.left(), out, line, no_header, &ended);
            if (rest < 0) return -1;
            lines += rest;
            break;
        }
        // Through the poll hook, so that a caller's own hook (the folder rewrite defers a
        // termination until it is done) decides what a signal means here.
        platform::poll();
        bool more = source.next(next);
        // The header block ends where the loader ended it, at the first line of blanks;
        // the loader looks at a long line's first piece only.
        bool empty = pos.in_header
                         ? ends_header(std::string_view(line).substr(0, MAXLINELEN))
                         : is_empty_line(line);
        bool keep = true;
        if (empty) {
            if (pos.in_header) {
                pos.in_header = false;
                keep = !no_header;
            }
            if (keep && plan.squeeze && pos.last_empty) keep = false;
            if (keep) pos.last_empty = true;
        } else {
            pos.last_empty = false;
        }
        if (keep && pos.status_pending && pos.in_header && starts_with(line, "Status:"))
            keep = false;
        if (keep && pos.in_header && filtering &&
            filter_header(plan, pos, line) == verdict_t::drop)
            keep = false;
        if (keep && pos.status_pending && !pos.in_header) {
            // The fresh Status line closes the header block, just before the line that
            // ends it; an empty line goes out as LF alone, body text stays as it is.
            pos.status_pending = false;
            if (!no_header) {
                if (write_text(out, status_header(m.m_flags)) < 0) return -1;
                ++lines;
            }
            if (empty) line = "\n";
        }
        if (keep && !pos.in_header && (plan.flags & TOP_ONLY) && --plan.top_budget <= 0) break;
        if (keep && no_header && (pos.in_header || (!more && empty))) keep = false;
        if (keep) {
            if (write_text(out, plan.indent.empty() ? line : plan.indent + line) < 0) return -1;
            ++lines;
            ended = line.back() == '\n';
        }
        line.swap(next);
        have = more;
    }
    if (pos.status_pending && !no_header) {
        // A message without an empty line after its headers still keeps its state; when
        // its last header has no line end, the Status line must not join it. The empty
        // line after it ends the header block, which would otherwise run on into the
        // message that follows in the file.
        if (!ended && write_text(out, "\n") < 0) return -1;
        if (write_text(out, status_header(m.m_flags)) < 0 || write_text(out, "\n") < 0)
            return -1;
        lines += 2;
    } else if (renewing && !ended) {
        // Text without a final line end would make the next message's separator line a
        // line of this message.
        if (write_text(out, "\n") < 0) return -1;
    }
    if (plan.flags & INDENT) {
        if (auto post = get_var("post_indent_str");
            post && !post->empty() && write_indent_line(n, out, *post) < 0)
            return -1;
    }
    if (out && std::fflush(out) != 0) return -1;
    return lines;
}

}  // namespace pelm
