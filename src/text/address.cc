#include "text/address.h"

#include <algorithm>
#include <new>

#include "base/base.h"
#include "text/bang.h"
#include "text/chars.h"

namespace pelm {
namespace {

constexpr std::size_t REMEMBERED_LIMIT = 256;  // addresses rm_redundant_addrs compares
constexpr std::size_t FOLD_ALLOWANCE = 8;       // the tab that opens a folded line

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trim_trailing(std::string_view s) {
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::size_t skip_space(std::string_view s, std::size_t i) {
    while (i < s.size() && is_space(s[i])) ++i;
    return i;
}

void warn_address(std::string_view text) {
    print("Warning! Malformed address: \"" + std::string(text) + "\"\n");
}

// The offset of the ")" that balances the "(" at open, or npos.
std::size_t comment_end(std::string_view s, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')' && --depth == 0) return i;
    }
    return std::string_view::npos;
}

// Parses one part of an address that begins at s (no leading white space), adding to name
// and addr. The offset within s where the part ends, or npos when it was malformed
// (reported). *done is set when the address ended with this part (steps without a
// continuation).
std::size_t parse_part(std::string_view whole, std::string_view s, std::string& name,
                       std::string& addr, bool* done) {
    *done = false;
    std::size_t k = s.find_first_of(",(<\"");
    if (k == std::string_view::npos) {
        std::size_t e = s.find_first_of(" \t");
        if (e == std::string_view::npos) e = s.size();
        addr += s.substr(0, e);
        *done = true;
        return e;
    }
    if (s[k] == ',') {
        std::size_t e = s.substr(0, k).find_first_of(" \t");
        if (e == std::string_view::npos) e = k;
        addr += s.substr(0, e);
        *done = true;
        return e;
    }
    if (s[k] == '<') {
        std::size_t close = s.find('>', k + 1);
        if (close == std::string_view::npos) {
            warn_address(whole);
            return std::string_view::npos;
        }
        name += s.substr(0, k);
        addr += trim_blanks(s.substr(k + 1, close - k - 1));
        // A comment after the angle brackets belongs to the name.
        std::size_t i = close + 1;
        int depth = 0;
        bool unbalanced = false;
        for (; i < s.size(); ++i) {
            char c = s[i];
            if (depth == 0 && (c == ',' || c == '<')) break;
            if (c == '(') ++depth;
            if (c == ')' && --depth < 0) unbalanced = true;
            name += c;
        }
        if (unbalanced || depth != 0) {
            print("Warning! Malformed name: \"" + name + "\"\n");
            return std::string_view::npos;
        }
        name.erase(trim_trailing(name).size());
        return i;
    }
    // A comment or quoted string: what precedes it is the address.
    addr += trim_blanks(s.substr(0, k));
    std::size_t end = s[k] == '"' ? s.find('"', k + 1) : comment_end(s, k);
    if (end == std::string_view::npos) {
        warn_address(whole);
        return std::string_view::npos;
    }
    std::string_view inner = s.substr(k + 1, end - k - 1);
    std::size_t m = s.find_first_of(",<", end + 1);
    if (m != std::string_view::npos && s[m] == '<') {
        std::size_t close = s.find('>', m + 1);
        if (close == std::string_view::npos) {
            warn_address(whole);
            return std::string_view::npos;
        }
        // The bracketed address replaces the text before the comment.
        addr.erase(addr.size() - trim_blanks(s.substr(0, k)).size());
        addr += trim_blanks(s.substr(m + 1, close - m - 1));
        name += trim_trailing(s.substr(0, m));
        return close + 1;
    }
    name += trim_trailing(inner);
    return end + 1;
}

// A list as its addresses and, when a malformed address stopped the walk, the text from
// there on, which rewrites keep as it was: what could not be parsed is not theirs to drop.
struct walk_t {
    std::vector<address_t> addresses;
    std::string tail;  // unparsed rest, trailing white space removed
};

walk_t walk(std::string_view list) {
    walk_t w;
    std::size_t rest = 0;
    w.addresses = split_addresses(list, &rest);
    w.tail = trim_trailing(list.substr(rest));
    return w;
}

std::string trim_separators(std::string s) {
    while (!s.empty() && (s.back() == ',' || is_space(s.back()))) s.pop_back();
    return s;
}

// The kept addresses and the tail joined with ", ".
std::string rebuilt(const std::vector<address_t>& kept, const std::string& tail) {
    std::string out = join_addresses(kept);
    if (!tail.empty()) {
        if (!out.empty()) out += ", ";
        out += tail;
    }
    return trim_separators(std::move(out));
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The list without the addresses already in seen (by bang form); new ones are added to
// seen while there is room.
std::string without_repeats(std::string_view list, std::vector<std::string>& seen) {
    walk_t w = walk(list);
    std::vector<address_t> kept;
    for (address_t& a : w.addresses) {
        // An address without a bang form is compared as written.
        std::string key = bang_form(a.address).value_or(a.address);
        auto same = [&key](const std::string& k) { return equal_ignoring_case(k, key); };
        if (std::any_of(seen.begin(), seen.end(), same)) continue;
        if (seen.size() < REMEMBERED_LIMIT) seen.push_back(std::move(key));
        kept.push_back(std::move(a));
    }
    return rebuilt(kept, w.tail);
}

std::string reversed(std::string_view s) { return std::string(s.rbegin(), s.rend()); }

// path ends with the (reversed) alternate at a "!" boundary: the reversed path begins
// with it, ignoring case, followed by the end or "!".
bool ends_with_path(std::string_view reversed_path, std::string_view reversed_alt) {
    if (reversed_alt.size() > reversed_path.size()) return false;
    for (std::size_t i = 0; i < reversed_alt.size(); ++i)
        if (lower(reversed_path[i]) != lower(reversed_alt[i])) return false;
    return reversed_alt.size() == reversed_path.size() || reversed_path[reversed_alt.size()] == '!';
}

bool is_me(const address_t& a, const own_addresses_t& me) {
    if (a.address == me.login_name) return true;
    auto bang = bang_form(a.address);
    if (!bang) return false;
    std::string path = reversed(*bang);
    for (const std::string& alt : me.alternates) {
        std::string key = alt == "*" ? reversed(me.login_name) : alt;
        if (ends_with_path(path, key)) return true;
    }
    for (const std::string& host : me.own_hosts) {
        std::string key = reversed(host + "!" + std::string(me.login_name));
        if (ends_with_path(path, key)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::size_t> get_name_n_addr(std::string_view text, std::string* name,
                                           std::string* address) {
    std::string n, a;
    if (name) name->clear();
    if (address) address->clear();
    std::size_t pos = skip_space(text, 0);
    if (pos == text.size()) return std::nullopt;
    for (;;) {
        bool done = false;
        std::size_t used = parse_part(text, text.substr(pos), n, a, &done);
        if (used == std::string_view::npos) return std::nullopt;
        pos += used;
        if (done) break;
        while (pos < text.size() && is_blank(text[pos])) ++pos;
        // Anything but the end or a comma continues the same address.
        if (pos == text.size() || text[pos] == ',') break;
    }
    if (name) *name = std::move(n);
    if (address) *address = std::move(a);
    return pos;
}

std::vector<address_t> split_addresses(std::string_view list, std::size_t* rest) {
    std::vector<address_t> out;
    std::size_t pos = 0;
    for (;;) {
        while (pos < list.size() && (list[pos] == ',' || is_space(list[pos]))) ++pos;
        if (pos == list.size()) break;
        address_t a;
        auto used = get_name_n_addr(list.substr(pos), &a.name, &a.address);
        if (!used) {
            if (rest) *rest = pos;
            return out;
        }
        a.text = trim_trailing(list.substr(pos, *used));
        pos += std::max<std::size_t>(*used, 1);
        out.push_back(std::move(a));
    }
    if (rest) *rest = list.size();
    return out;
}

std::string join_addresses(const std::vector<address_t>& addresses) {
    std::string out;
    for (const address_t& a : addresses) {
        if (!out.empty()) out += ", ";
        out += a.text;
    }
    return out;
}

void fix_up_addr(std::string* list) { *list = join_addresses(split_addresses(*list)); }

int strip_to_addresses(std::string* list) {
    std::size_t rest = 0;
    std::vector<address_t> all = split_addresses(*list, &rest);
    std::string out;
    for (const address_t& a : all) {
        // A name alone, "(Joe)", names no one.
        if (a.address.empty()) continue;
        if (!out.empty()) out += ", ";
        out += a.address;
    }
    bool complete = rest == list->size();
    *list = std::move(out);
    return complete ? 0 : -1;
}

std::optional<std::vector<std::string>> bare_addresses(std::string_view list) {
    std::size_t rest = 0;
    std::vector<address_t> all = split_addresses(list, &rest);
    if (rest != list.size()) return std::nullopt;
    std::vector<std::string> out;
    for (address_t& a : all)
        if (!a.address.empty()) out.push_back(std::move(a.address));
    return out;
}

void wrap_addr_list(std::string* list, std::size_t width) {
    walk_t w = walk(*list);
    std::vector<std::string> texts;
    for (address_t& a : w.addresses) texts.push_back(std::move(a.text));
    if (!w.tail.empty()) texts.push_back(std::move(w.tail));
    std::string out;
    std::size_t line = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            out += ", ";
            line += 2;
            if (line + texts[i].size() + FOLD_ALLOWANCE >= width) {
                out += "\n\t";
                line = 0;
            }
        }
        out += texts[i];
        line += texts[i].size();
    }
    *list = trim_separators(std::move(out));
}

void rm_redundant_addrs(std::string* to, std::string* cc) {
    std::vector<std::string> seen;
    try {
        seen.reserve(REMEMBERED_LIMIT);
    } catch (const std::bad_alloc&) {
        print("out of memory in rm_redundant_addrs\n");
        return;
    }
    *to = without_repeats(*to, seen);
    *cc = without_repeats(*cc, seen);
}

void take_me_off(std::string* list, const own_addresses_t& me) {
    walk_t w = walk(*list);
    std::vector<address_t> kept;
    for (address_t& a : w.addresses)
        if (!is_me(a, me)) kept.push_back(std::move(a));
    *list = rebuilt(kept, w.tail);
}

std::optional<std::size_t> from_line_to_address(std::string_view text, std::string* out,
                                                int debug) {
    out->clear();
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i < text.size() && text[i] == '"') {
        std::size_t q = text.find('"', i + 1);
        if (q == std::string_view::npos || q + 1 == text.size()) return std::nullopt;
        i = q + 1;
        while (i < text.size() && is_blank(text[i])) ++i;
    }
    if (i == text.size()) return std::nullopt;
    bool expect_close = text[i] == '<';
    if (expect_close) ++i;
    std::size_t colon = std::string_view::npos;
    if (i < text.size() && text[i] == '@') {
        std::size_t c = text.find_first_of(" \t:", i);
        if (c == std::string_view::npos || text[c] != ':' || c + 1 == text.size())
            return std::nullopt;
        // Only the last hop of a source route matters for a reply.
        i = text.rfind('@', c);
        colon = c - i;
    }
    std::string_view piece = text.substr(i, 512);
    std::size_t end = i + piece.size();
    if (expect_close) {
        std::size_t g = piece.find_first_of("> \t");
        if (g == std::string_view::npos || piece[g] != '>' || g == 0) return std::nullopt;
        piece = piece.substr(0, g);
        end = i + g + 1;
    }
    std::string result(piece);
    if (colon != std::string_view::npos && colon < piece.size()) {
        std::size_t k = piece.find_first_of(" \t,(<", colon + 1);
        if (k != std::string_view::npos) {
            piece = piece.substr(0, k);
            if (!expect_close) end = i + k;
        }
        std::string_view host = piece.substr(1, colon - 1);
        std::string_view final_part = piece.substr(colon + 1);
        if (final_part.find('@') != std::string_view::npos)
            result = final_part;
        else if (!final_part.empty() && final_part.find_first_of("!%:") == std::string_view::npos)
            result = std::string(final_part) + "@" + std::string(host);
        else
            result = piece;
    }
    if (debug > 1) print("Converting \"" + std::string(text) + "\" to \"" + result + "\"\n");
    *out = std::move(result);
    return end;
}

}  // namespace pelm
