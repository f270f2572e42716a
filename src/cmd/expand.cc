// expand_line, varexp and special_var: "~" words, "$" references and the read-only
// variables that report the program's state.
#include "cmd/expand.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cmd/cmd.h"
#include "folder/folder.h"
#include "platform/console.h"
#include "platform/process.h"
#include "settings/settings.h"
#include "text/text.h"
#include "view/view.h"

namespace pelm {
namespace {

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

std::string flag_text(bool on) { return on ? "1" : "0"; }

// ---- The parts of a reference ----

enum class ref_kind_t { pid, header, prompt, bracket, name };

struct parsed_ref_t {
    ref_kind_t kind = ref_kind_t::name;
    bool test = false;          // $?name: is it set?
    std::string text;           // the name, or the format
    bool has_modifier = false;  // a non-empty modifier follows a ":"
    std::string modifier;       // its text; the first character decides
    std::size_t end = 0;        // first position after the reference
};

// The modifier after the ":" at colon: letters, digits and "_" up to stop. Returns the
// end of the reference. An empty modifier is no modifier; unbraced, the ":" then stays
// in the text ("$x: done").
std::size_t read_modifier(std::string_view line, std::size_t colon, std::size_t stop,
                          bool braced, parsed_ref_t* r) {
    std::size_t q = colon + 1;
    while (q < stop && is_name_char(line[q])) ++q;
    if (q == colon + 1) return braced ? q : colon;
    r->modifier = std::string(line.substr(colon + 1, q - colon - 1));
    r->has_modifier = true;
    return q;
}

// "%fmt": up to a blank, a separator, a quote or "$"; its first ":" starts the modifier
// (or, in a test reference, ends it) and a further ":" ends it.
std::size_t parse_header_format(std::string_view line, std::size_t p, std::size_t limit,
                                bool braced, parsed_ref_t* r) {
    r->kind = ref_kind_t::header;
    std::size_t stop = line.find_first_of(" \t\n;|\"'$", p + 1);
    if (stop == std::string_view::npos || stop > limit) stop = limit;
    std::size_t colon = line.find(':', p);
    if (colon == std::string_view::npos || colon >= stop) {
        r->text = std::string(line.substr(p, stop - p));
        return stop;
    }
    r->text = std::string(line.substr(p, colon - p));
    if (r->test) return colon;
    std::size_t further = line.find(':', colon + 1);
    if (further == std::string_view::npos || further > stop) further = stop;
    std::size_t q = colon + 1;
    if (q == further) return braced ? q : colon;
    r->modifier = std::string(line.substr(q, further - q));
    r->has_modifier = true;
    return further;
}

// "(fmt)" or "[fmt]": the format ends at the first closer, which must come before any
// white space and, braced, inside the braces. None when it does not.
std::optional<std::size_t> parse_bracketed_format(std::string_view line, std::size_t p,
                                                  std::size_t limit, bool braced,
                                                  parsed_ref_t* r) {
    char closer = line[p] == '(' ? ')' : ']';
    r->kind = line[p] == '(' ? ref_kind_t::prompt : ref_kind_t::bracket;
    const std::string stops = {closer, ' ', '\t', '\n'};
    std::size_t j = line.find_first_of(stops, p + 1);
    if (j == std::string_view::npos || line[j] != closer || (braced && j > limit))
        return std::nullopt;
    r->text = std::string(line.substr(p + 1, j - p - 1));
    std::size_t end = j + 1;
    if (!r->test && end < limit && line[end] == ':')
        end = read_modifier(line, end, limit, braced, r);
    return end;
}

// Reads the reference that starts after the "$" at p. None when it is malformed.
std::optional<parsed_ref_t> parse_ref(std::string_view line, std::size_t p) {
    parsed_ref_t r;
    if (p < line.size() && line[p] == '?') {
        r.test = true;
        ++p;
    }
    bool braced = p < line.size() && line[p] == '{';
    std::size_t close = std::string_view::npos;
    if (braced) {
        close = line.find('}', p + 1);
        if (close == std::string_view::npos) return std::nullopt;
        ++p;
    }
    std::size_t limit = braced ? close : line.size();
    if (p < limit && line[p] == '?') {
        if (r.test) return std::nullopt;
        r.test = true;
        ++p;
    }
    if (p >= limit) return std::nullopt;

    char c = line[p];
    std::size_t end;
    if (c == '$') {
        // The test mark means nothing for the process number.
        if (braced && p + 1 != close) return std::nullopt;
        r.kind = ref_kind_t::pid;
        r.test = false;
        end = p + 1;
    } else if (c == '%') {
        end = parse_header_format(line, p, limit, braced, &r);
    } else if (c == '(' || c == '[') {
        std::optional<std::size_t> e = parse_bracketed_format(line, p, limit, braced, &r);
        if (!e) return std::nullopt;
        end = *e;
    } else if (is_letter(c) || c == '_') {
        std::size_t q = p;
        while (q < limit && is_name_char(line[q])) ++q;
        r.text = std::string(line.substr(p, q - p));
        end = q;
        if (!r.test && end < limit && line[end] == ':')
            end = read_modifier(line, end, limit, braced, &r);
    } else {
        return std::nullopt;
    }
    if (braced && end != close) return std::nullopt;
    r.end = braced ? close + 1 : end;
    return r;
}

// ---- Values ----

// The header summary text of the current message for fmt, its fixed prefix dropped;
// empty when there is no current message.
std::string header_text(const std::string& fmt) {
    int n = folder_state.current_msg;
    if (n < 0 || n >= folder_state.msg_cnt()) return {};
    std::string line = format_hdr(n, fmt, 0);
    return line.size() > 9 ? line.substr(9) : std::string();
}

// The value of a reference, or none when a variable is not set.
std::optional<std::string> look_up(const parsed_ref_t& r) {
    switch (r.kind) {
    case ref_kind_t::pid:
        return std::to_string(platform::process_id());
    case ref_kind_t::header:
    case ref_kind_t::bracket:
        return header_text(r.text);
    case ref_kind_t::prompt:
        return format_prompt(r.text);
    case ref_kind_t::name:
        break;
    }
    if (std::optional<std::string> special = special_var(r.text)) return special;
    return get_var(r.text);
}

// Word n (from 1) of the value, split as plain words; empty when there is none.
std::optional<std::string> word_of(const std::string& value, std::string_view digits) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < digits.size() && is_digit(digits[i]); ++i) {
        n = n * 10 + static_cast<std::size_t>(digits[i] - '0');
        if (n > static_cast<std::size_t>(MAXARGS)) break;
    }
    std::optional<word_vec_t> words = mk_argv(value, false);
    if (!words) {
        // No words is an empty value; anything else failed and said why.
        if (value.find_first_not_of(" \t\n\r\f\v") == std::string::npos) return std::string();
        return std::nullopt;
    }
    if (n == 0 || n > words->words.size()) return std::string();
    return words->words[n - 1];
}

// The last "/" of a path, or its last backslash when it has no "/".
std::size_t last_separator(const std::string& value) {
    std::size_t at = value.rfind('/');
    return at != std::string::npos ? at : value.rfind('\\');
}

std::optional<std::string> apply_modifier(std::string value, const std::string& modifier) {
    char m = modifier[0];
    if (is_digit(m)) return word_of(value, modifier);
    std::size_t sep = last_separator(value);
    switch (m) {
    case 'h':
        return sep == std::string::npos ? value : value.substr(0, sep);
    case 't':
        return sep == std::string::npos ? value : value.substr(sep + 1);
    case 'l':
        for (char& c : value)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return value;
    case 'u':
        for (char& c : value)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return value;
    default:
        print(std::string("Unknown colon modifier :") + m + ".\n");
        return std::nullopt;
    }
}

// ---- The line ----

// Text from a message's headers or a file name is outside input: the tokenizer must
// take each of its characters as an ordinary one, so that no quote, backslash, ";" or "|"
// of it can end a quoted stretch, escape what follows or separate commands. Inside double
// quotes only a double quote needs care (closed, given in single quotes, reopened);
// outside them each special character goes in the other kind of quotes. A backquote,
// which would start a command inside a message list, keeps a backslash in front.
void append_outside_value(std::string& out, const std::string& value, bool in_dq) {
    for (char c : value) {
        if (c == '`') {
            out += "\\`";
        } else if (in_dq) {
            out += c == '"' ? std::string("\"'\"'\"") : std::string(1, c);
        } else if (c == '\'') {
            out += "\"'\"";
        } else if (c == '"' || c == ';' || c == '|' || c == '\\') {
            out += '\'';
            out += c;
            out += '\'';
        } else {
            out += c;
        }
    }
}

}  // namespace

std::optional<std::string> special_var(std::string_view name) {
    const std::uint32_t flags = core_state.glob_flags;
    if (name == "iscurses") return flag_text(flags & PRE_CURSES);
    if (name == "istool") return flag_text(false);
    if (name == "hdrs_only") return flag_text(!core_state.option_record.hdrs_only.empty());
    if (name == "is_shell") return flag_text(!core_state.mailfile.empty());
    if (name == "is_sending") return flag_text(flags & IS_SENDING);
    // The opposite of the init files' "if redirect": 1 means a terminal.
    if (name == "redirect") return flag_text(platform::stdin_is_tty());
    if (name == "thisfolder") {
        if (core_state.mailfile.empty()) return std::nullopt;
        return core_state.mailfile;
    }
    if (name == "status") return std::to_string(cmd_state.status_value);
    if (name == "output") return cmd_state.output_text;
    if (name == "version") return version_text();
    return std::nullopt;
}

int varexp(std::string_view line, var_ref_t* ref) {
    std::size_t p = ref->at + 1;
    ref->from_outside = false;
    if (p >= line.size() || is_white(line[p])) {
        ref->value.assign(1, '$');
        ref->resume = p;
        return 1;
    }
    std::optional<parsed_ref_t> r = parse_ref(line, p);
    if (!r) {
        print("Illegal variable name.\n");
        return 0;
    }
    if (core_state.debug > 3) print("expanding (" + r->text + ") ");
    std::optional<std::string> value = look_up(*r);
    if (core_state.debug > 3 && value)
        print("--> (" + *value + ")" + (r->has_modifier ? "\n" : ""));
    ref->resume = r->end;
    if (r->test) {
        bool found = value && (r->kind == ref_kind_t::name || !value->empty());
        ref->value = flag_text(found);
        return 1;
    }
    if (!value) {
        print(r->text + ": undefined variable\n");
        return 0;
    }
    if (r->has_modifier) {
        value = apply_modifier(std::move(*value), r->modifier);
        if (!value) return 0;
    }
    ref->value = std::move(*value);
    ref->from_outside = r->kind != ref_kind_t::pid &&
                        (r->kind != ref_kind_t::name || r->text == "thisfolder");
    return 1;
}

std::optional<std::string> expand_line(const std::string& line) {
    std::string out;
    bool in_dq = false;
    bool changed = false;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        if (line[i] == '~' && (i == 0 || is_white(line[i - 1]))) {
            std::size_t end = line.find_first_of(" \t", i);
            if (end == std::string::npos) end = n;
            std::string word = line.substr(i, end - i);
            path_result_t path = getpath(word, path_need_t::may_be_new);
            if (path.kind == path_kind_t::error) {
                print(word + ": " + path.path + "\n");
                return std::nullopt;
            }
            out += path.path;
            // A quote inside the word still opens or closes a quoted stretch.
            for (char c : word)
                if (c == '"') in_dq = !in_dq;
            i = end;
            changed = true;
            continue;
        }
        char c = line[i++];
        out += c;
        if (c == '\'' && !in_dq) {
            std::size_t close = line.find('\'', i);
            std::size_t end = close == std::string::npos ? n : close + 1;
            out.append(line, i, end - i);
            i = end;
        } else if (c == '\\' && !in_dq && i < n) {
            out += line[i++];
        } else if (c == '"') {
            in_dq = !in_dq;
        } else if (c == '$' && i < n) {
            var_ref_t ref;
            ref.at = i - 1;
            if (!varexp(line, &ref)) return std::nullopt;
            out.pop_back();
            if (ref.from_outside)
                append_outside_value(out, ref.value, in_dq);
            else
                out += ref.value;
            i = ref.resume;
            changed = true;
        } else if (c == ';' && !in_dq) {
            // The commands after it are expanded when their turn comes.
            out.append(line, i, std::string::npos);
            i = n;
        }
    }
    if (changed && out.size() > MAXLINELEN) {
        print("Expanded line too long.\n");
        return std::nullopt;
    }
    std::string result = changed ? std::move(out) : line;
    if (core_state.debug > 3) print("expanded to: " + result + "\n");
    return result;
}

}  // namespace pelm
