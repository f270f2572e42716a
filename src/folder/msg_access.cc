#include "folder/msg_access.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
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

// One line of a header block: the whole line, and how long its first piece (at most one
// line's length) is.
struct header_line_t {
    std::string text;
    std::size_t first = 0;
};

// The header block of a message as lines, read from the working copy up to the line that
// ends it (judged on each line's first piece, which ends the block no later than the
// whole line would) or the message's end.
std::optional<std::vector<header_line_t>> read_header_block(int n) {
    if (!msg_get(n, 0)) return std::nullopt;
    std::FILE* f = folder_state.tmpf.get();
    // A message that ends without a body must not lend its reader the next one's headers.
    std::int64_t left = folder_state.msg[n].m_size;
    std::vector<header_line_t> block;
    std::string line, rest;
    while (left > 0) {
        std::size_t max = static_cast<std::size_t>(std::min<std::int64_t>(left, MAXLINELEN));
        if (!platform::read_line(f, line, max)) break;
        left -= static_cast<std::int64_t>(line.size());
        header_line_t& l = block.emplace_back();
        l.first = line.size();
        // The tail of an overlong line is part of that line, never a header of its own.
        while (line.back() != '\n' && left > 0) {
            max = static_cast<std::size_t>(std::min<std::int64_t>(left, MAXLINELEN));
            if (!platform::read_line(f, rest, max)) break;
            left -= static_cast<std::int64_t>(rest.size());
            line += rest;
            if (rest.back() == '\n') break;
        }
        l.text = line;
        if (ends_header(std::string_view(line).substr(0, l.first))) break;
    }
    return block;
}

// The block last read while a header_block_scope_t lives; none outside one.
struct header_cache_t {
    int depth = 0;
    int n = -1;
    std::int64_t offset = -1;
    std::vector<header_line_t> block;
};
header_cache_t header_cache;

const std::vector<header_line_t>* header_block(int n, std::vector<header_line_t>& own) {
    header_cache_t& c = header_cache;
    const std::int64_t offset = folder_state.msg[n].m_offset;
    if (c.depth > 0 && c.n == n && c.offset == offset) return &c.block;
    auto block = read_header_block(n);
    if (!block) return nullptr;
    if (c.depth == 0) {
        own = std::move(*block);
        return &own;
    }
    c.n = n;
    c.offset = offset;
    c.block = std::move(*block);
    return &c.block;
}

// The value of a header as header_field gives it; whole keeps overlong lines whole and
// sets no limit, otherwise the value stays below the limit of one line.
std::optional<std::string> header_value(int n, std::string_view name, bool whole) {
    std::vector<header_line_t> own;
    const std::vector<header_line_t>* block = header_block(n, own);
    if (!block) return std::nullopt;
    const std::size_t limit = whole ? std::string::npos : MAXLINELEN;
    std::string result;
    bool taking = false;
    for (const header_line_t& l : *block) {
        std::string_view line = l.text;
        if (!whole) line = line.substr(0, l.first);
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
