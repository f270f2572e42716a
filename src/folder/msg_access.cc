#include "folder/msg_access.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/base.h"
#include "folder/folder_state.h"
#include "platform/files.h"
#include "text/text.h"

namespace pelm {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// line is "NAME:..." with NAME equal to name in any case; *value gets what follows ':'.
bool names(std::string_view line, std::string_view name, std::string_view* value) {
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (lower(line[i]) != lower(name[i])) return false;
    *value = line.substr(name.size() + 1);
    return true;
}

std::string_view trimmed(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && is_blank(text[b])) ++b;
    std::size_t e = text.size();
    while (e > b && is_space(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// The value grows by whole pieces only while it stays below limit.
void append_piece(std::string& result, std::string_view piece, std::size_t limit) {
    std::size_t grown = result.size() + (result.empty() ? 0 : 1) + piece.size();
    if (grown >= limit) return;
    if (!result.empty()) result += ' ';
    result += piece;
}

}  // namespace

bool ends_header(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    return i < line.size() && (line[i] == '\n' || line[i] == '\r');
}

std::optional<std::string> msg_get(int n, std::size_t len) {
    std::FILE* f = folder_state.tmpf.get();
    const message_t& m = folder_state.msg[n];
    int err = EBADF;
    if (f && std::fseek(f, static_cast<long>(m.m_offset), SEEK_SET) == 0) {
        if (len == 0) return std::string();
        std::string line;
        platform::read_line(f, line, len - 1);
        return line;
    }
    if (f) err = errno;
    sys_error("fseek in " + core_state.tempfile_name + " (msg " + std::to_string(n + 1) +
                  ", folder=" + core_state.mailfile + ")",
              err);
    core_state.glob_flags |= READ_ONLY;
    return std::nullopt;
}

namespace {

// A message's header block: its bytes, and where each line lies in them.
struct header_block_t {
    struct line_t {
        std::size_t at = 0;     // where it begins in text
        std::size_t size = 0;   // the whole line
        std::size_t first = 0;  // its first piece (at most one line's length)
    };
    std::string text;        // the bytes when read, not mapped
    std::string_view bytes;  // text, or the mapping of the working copy
    std::vector<line_t> lines;
    void clear() {
        text.clear();
        bytes = {};
        lines.clear();
    }
};

// Where a header block's pieces come from: the working copy's stream from the message's
// start (leaving the stream inside the message, as msg_get does), or the file read at the
// message's offset without moving the stream.
class block_source_t {
public:
    block_source_t(std::FILE* f, std::int64_t offset, std::int64_t size, bool positioned)
        : f_(f), offset_(offset), size_(size), positioned_(positioned) {}
    // The first bytes of the message already in memory (a mapping of the working copy);
    // the rest, when asked for, is read.
    block_source_t(std::FILE* f, std::int64_t offset, std::int64_t size, std::string_view head)
        : f_(f), offset_(offset), size_(size), positioned_(false), view_(head),
          at_end_(static_cast<std::int64_t>(head.size()) >= size) {}
    // One piece (up to max bytes, through the first LF); none at the end. Read from the
    // stream, it is appended to text; otherwise it stays where it lies, after the pieces
    // before it (taken() gives them all). Valid until the next call.
    std::optional<std::string_view> piece(std::string& text, std::size_t max) {
        if (positioned_) {
            if (!platform::read_line(f_, piece_, max)) return std::nullopt;
            text += piece_;
            return std::string_view(piece_);
        }
        // More is read only when the piece does not end within what was read.
        for (;;) {
            std::size_t n = std::min(max, view_.size() - at_);
            const char* from = view_.data() + at_;
            const std::size_t nl = find_lf(at_, n);
            if (nl != std::string_view::npos || n == max || at_end_) {
                if (nl != std::string_view::npos) n = nl - at_ + 1;
                if (n == 0) return std::nullopt;
                at_ += n;
                return std::string_view(from, n);
            }
            read_more();
        }
    }
    // Every piece taken, in one run: the stream's in text; the bytes read (moved into own)
    // or mapped otherwise.
    std::string_view taken(const std::string& text, std::string& own) {
        if (positioned_) return text;
        if (buf_.empty()) return view_.substr(0, at_);
        own = std::move(buf_);
        return std::string_view(own).substr(0, at_);
    }

private:
    // The first LF in view_[from, from + n), or npos: header lines are short.
    std::size_t find_lf(std::size_t from, std::size_t n) {
        if (n == 0) return std::string_view::npos;
        const std::size_t limit = from + n;
        for (std::size_t c = from & ~std::size_t{63}; c < limit; c += 64) {
            if (c + 64 > view_.size()) {
                const std::size_t b = std::max(c, from);
                const void* nl = std::memchr(view_.data() + b, '\n', limit - b);
                if (!nl) return std::string_view::npos;
                return static_cast<std::size_t>(static_cast<const char*>(nl) - view_.data());
            }
            std::uint64_t m = block_.in(view_.data(), c, from, limit);
            if (m != 0) return c + static_cast<std::size_t>(__builtin_ctzll(m));
        }
        return std::string_view::npos;
    }

    // Reads on from where the bytes read end: 1 KB first (most header blocks fit), then
    // as much again as was read, never past the message's end.
    void read_more() {
        constexpr std::int64_t FIRST = 1024;
        // Read on from the end of the mapped head: it is taken into the buffer first.
        if (buf_.empty() && !view_.empty()) buf_.assign(view_);
        const std::size_t old = buf_.size();
        const std::int64_t room = size_ - static_cast<std::int64_t>(old);
        const std::int64_t step = std::min(room, std::max(FIRST, static_cast<std::int64_t>(old)));
        if (step <= 0) {
            at_end_ = true;
            return;
        }
        buf_.resize(old + static_cast<std::size_t>(step));
        long long got = platform::read_at(f_, offset_ + static_cast<std::int64_t>(old),
                                          buf_.data() + old, static_cast<std::size_t>(step));
        buf_.resize(old + static_cast<std::size_t>(std::max(got, 0LL)));
        view_ = buf_;
        block_.forget();
        if (got <= 0) at_end_ = true;
    }

    std::FILE* f_;
    std::int64_t offset_, size_;
    bool positioned_;
    std::string piece_;
    std::string buf_;        // what was read
    std::string_view view_;  // the bytes pieces are taken from
    std::size_t at_ = 0;
    bool at_end_ = false;
    lf_block_t block_;
};

// The header block of message n up to the line that ends it (judged on each line's first
// piece, which ends the block no later than the whole line would) or the message's end.
// seek: through msg_get, leaving the stream inside the message.
bool read_header_block(int n, bool seek, header_block_t& block,
                       platform::file_map_t* map = nullptr) {
    block.clear();
    if (seek && !msg_get(n, 0)) return false;
    std::FILE* f = folder_state.tmpf.get();
    if (!f) return false;
    const message_t& m = folder_state.msg[n];
    block_source_t source = [&] {
        // A header block seldom reaches past its first 64 KB.
        constexpr std::int64_t HEAD = 64 * 1024;
        if (!seek && map)
            if (auto head = map->bytes(m.m_offset,
                                       static_cast<std::size_t>(std::min(m.m_size, HEAD))))
                return block_source_t(f, m.m_offset, m.m_size, *head);
        return block_source_t(f, m.m_offset, m.m_size, seek);
    }();
    // A message that ends without a body must not lend its reader the next one's headers.
    std::int64_t left = m.m_size;
    std::string text;  // what the stream gave
    std::size_t size = 0;
    while (left > 0) {
        std::size_t max = static_cast<std::size_t>(std::min<std::int64_t>(left, MAXLINELEN));
        header_block_t::line_t l;
        l.at = size;
        auto first = source.piece(text, max);
        if (!first) break;
        l.first = first->size();
        size += l.first;
        left -= static_cast<std::int64_t>(l.first);
        const bool ends = ends_header(*first);
        // The tail of an overlong line is part of that line, never a header of its own.
        for (char last = first->back(); last != '\n' && left > 0;) {
            max = static_cast<std::size_t>(std::min<std::int64_t>(left, MAXLINELEN));
            auto more = source.piece(text, max);
            if (!more) break;
            last = more->back();
            size += more->size();
            left -= static_cast<std::int64_t>(more->size());
        }
        l.size = size - l.at;
        block.lines.push_back(l);
        if (ends) break;
    }
    block.bytes = source.taken(text, block.text);
    if (block.bytes.data() == text.data()) {
        block.text = std::move(text);
        block.bytes = block.text;
    }
    return true;
}

// The block last read while a header_block_scope_t lives; none outside one.
struct header_cache_t {
    int depth = 0;
    platform::file_map_t* map = nullptr;  // of the working copy, while a map scope lives
    std::FILE* mapped = nullptr;                // the stream it maps
    int n = -1;
    std::int64_t offset = -1;
    header_block_t block;
};
header_cache_t header_cache;

const header_block_t* header_block(int n, header_block_t& own) {
    header_cache_t& c = header_cache;
    const std::int64_t offset = folder_state.msg[n].m_offset;
    if (c.depth > 0 && c.n == n && c.offset == offset) return &c.block;
    if (c.depth == 0) return read_header_block(n, true, own) ? &own : nullptr;
    c.n = -1;
    // Within a scope nobody reads on from the stream: the file is read where the message
    // lies, without a seek.
    platform::file_map_t* map = c.mapped == folder_state.tmpf.get() ? c.map : nullptr;
    if (!read_header_block(n, false, c.block, map)) return nullptr;
    c.n = n;
    c.offset = offset;
    return &c.block;
}

// The value of a header as header_field gives it; whole keeps overlong lines whole and
// sets no limit, otherwise the value stays below the limit of one line.
std::optional<std::string> header_value(int n, std::string_view name, bool whole) {
    header_block_t own;
    const header_block_t* block = header_block(n, own);
    if (!block) return std::nullopt;
    const std::size_t limit = whole ? std::string::npos : MAXLINELEN;
    std::string result;
    bool taking = false;
    const std::string_view text = block->bytes;
    for (const header_block_t::line_t& l : block->lines) {
        std::string_view line = text.substr(l.at, whole ? l.size : l.first);
        if (ends_header(line)) break;
        std::string_view value;
        if (is_blank(line[0])) {
            if (taking) append_piece(result, trimmed(line), limit);
            continue;
        }
        taking = names(line, name, &value);
        if (!taking) continue;
        if (!result.empty() && result.size() < limit - 1) result += ',';
        append_piece(result, trimmed(value), limit);
    }
    if (!result.empty() && result.back() == ',') result.pop_back();
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace

header_block_scope_t::header_block_scope_t() { ++header_cache.depth; }

header_block_scope_t::~header_block_scope_t() {
    if (--header_cache.depth == 0) {
        header_cache.n = -1;
        header_cache.block.clear();
    }
}

working_copy_map_t::working_copy_map_t() {
    // A smaller folder reads each block with one call: the mapped pages would cost more
    // memory than they save time.
    constexpr int MAP_FROM = 2000;
    std::FILE* f = folder_state.tmpf.get();
    // Only the program's own copy: the folder itself may be cut short by another program.
    if (folder_state.msg_cnt() <= MAP_FROM || !f || header_cache.map ||
        core_state.tempfile_name.empty() ||
        !platform::same_file(f, core_state.tempfile_name))
        return;
    map_ = std::make_unique<platform::file_map_t>(f);
    header_cache.map = map_.get();
    header_cache.mapped = f;
}

working_copy_map_t::~working_copy_map_t() {
    if (!map_) return;
    header_cache.map = nullptr;
    header_cache.mapped = nullptr;
    // A block kept from the mapping must not outlive it.
    header_cache.n = -1;
    header_cache.block.clear();
}

std::optional<std::string> header_field(int n, std::string_view name) {
    return header_value(n, name, false);
}

std::optional<std::string> whole_header_field(int n, std::string_view name) {
    return header_value(n, name, true);
}

std::string shown_header_text(int n, std::string value) {
    if (!text_on() || !header_needs_decoding(value)) return value;
    // Only raw 8-bit text needs the declared charset: plain encoded words carry their own.
    std::string charset;
    if (has_8bit(value))
        if (auto type = header_field(n, "content-type")) charset = content_type_charset(*type);
    return shown_header(value, charset);
}

}  // namespace pelm
