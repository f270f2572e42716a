#include "term/save_opts.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "folder/folder.h"
#include "platform/environ.h"
#include "platform/files.h"
#include "platform/host.h"
#include "settings/settings.h"
#include "term/key_map.h"
#include "term/line_input.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::size_t ANSWER_MAX = 3;
constexpr std::string_view WHITE = " \t\r\n\f\v";

// ---- Words that read back unchanged ----

// Characters that the init-file reader or the command language acts on outside quotes.
constexpr std::string_view BARE_SPECIAL = " \t\r\n\f\v;|#'\"$";

// joined: the text is one of the words of a command that joins its words with single
// blanks, so single blanks inside it read back as they are.
bool reads_back_bare(std::string_view t, bool after_blank, bool joined) {
    if (t.empty()) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '~' && i > 0 && t[i - 1] == ' ') return false;
        if (BARE_SPECIAL.find(t[i]) == std::string_view::npos) continue;
        bool single_blank = t[i] == ' ' && i > 0 && i + 1 < t.size() && t[i + 1] != ' ';
        if (!joined || !single_blank) return false;
    }
    // A last backslash would join the next line to this one.
    if (t.back() == '\\') return false;
    return !(after_blank && t.front() == '~');
}

bool reads_back_quoted(std::string_view t, char quote) {
    if (t.find(quote) != std::string_view::npos || t.find('\n') != std::string_view::npos)
        return false;
    if (quote == '\'') return true;
    // Inside double quotes "$" references and "~" words after white space are expanded.
    if (t.find('$') != std::string_view::npos) return false;
    for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i] == '~' && WHITE.find(t[i - 1]) != std::string_view::npos) return false;
    return true;
}

std::string enclosed(std::string_view t, char quote) {
    std::string out(1, quote);
    return out.append(t).append(1, quote);
}

// Apostrophe-quoted runs with each apostrophe as "'": the words join into one and
// nothing inside is expanded, whatever the text holds.
std::string quoted_pieces(std::string_view t) {
    std::string out;
    std::size_t i = 0;
    while (i < t.size()) {
        if (t[i] == '\'') {
            out += "\"'\"";
            ++i;
            continue;
        }
        std::size_t end = std::min(t.find('\'', i), t.size());
        out += enclosed(t.substr(i, end - i), '\'');
        i = end;
    }
    return out.empty() ? "''" : out;
}

// The quote kind that the first quote character in t is not; an apostrophe when none.
char other_quote(std::string_view t) {
    std::size_t first = t.find_first_of("'\"");
    return first != std::string_view::npos && t[first] == '\'' ? '"' : '\'';
}

std::string always_quoted(std::string_view t) {
    char quote = other_quote(t);
    return reads_back_quoted(t, quote) ? enclosed(t, quote) : quoted_pieces(t);
}

std::string name_word(std::string_view name) {
    return reads_back_bare(name, true, false) ? std::string(name) : always_quoted(name);
}

// ---- The sections ----

struct list_section_t {
    const char* heading;
    const name_list& list;
    const char* word;
    bool equals;        // "=" between name and value, else a blank
    bool quoting;       // values quoted when they need it
    bool define_empty;  // the command shows, not defines, a name alone: write "name="
};

struct settings_text_t {
    std::string text;
    std::vector<std::string> too_long;  // entries whose line the reader drops
};

void add_line(settings_text_t& out, const std::string& line, std::string_view what) {
    if (line.size() > MAXLINELEN) out.too_long.emplace_back(what);
    out.text += line;
    out.text += '\n';
}

void add_heading(settings_text_t& out, const char* heading) {
    out.text += "#\n# ";
    out.text += heading;
    out.text += "\n#\n";
}

void add_list_section(settings_text_t& out, const list_section_t& s) {
    bool any = false;
    for (const option_entry& e : s.list) {
        if (&s.list == &settings_state.set_list && e.name == "cwd") continue;
        if (!any) add_heading(out, s.heading);
        any = true;
        std::string line = std::string(s.word) + " " + name_word(e.name);
        if (!e.value.empty())
            line += (s.equals ? "=" : " ") + init_file_word(e.value, s.quoting, !s.equals);
        else if (s.define_empty)
            line += "=";
        add_line(out, line, std::string(s.word) + " " + e.name);
    }
}

// Maps are written in list order, newest first, as the map listing shows them.
void add_map_section(settings_text_t& out, const char* heading, const char* word,
                     const key_map_list_t& maps) {
    if (maps.empty()) return;
    add_heading(out, heading);
    for (const key_map& m : maps) {
        std::string line = std::string(word) + " " +
                           always_quoted(encode_keys(m.k_key, key_form_t::backslash));
        if (m.k_expansion && !m.k_expansion->empty())
            line += " " + always_quoted(encode_keys(*m.k_expansion, key_form_t::backslash));
        add_line(out, line, std::string(word) + " " + encode_keys(m.k_key, key_form_t::caret));
    }
}

settings_text_t build_settings() {
    const settings_state_t& st = settings_state;
    settings_text_t out;
    add_list_section(out, {"basic variable settings", st.set_list, "set", true, true, false});
    add_list_section(out,
                     {"mail headers for outgoing mail", st.hdr_list, "my_hdr", false, false, true});
    add_list_section(out, {"aliases", st.alias_list, "alias", false, false, true});
    if (std::string alts = alternates_listing(); !alts.empty()) add_line(out, "alts " + alts, "alts");
    add_list_section(out, {"headers to ignore", st.ignore_list, "ignore", false, true, false});
    add_list_section(out, {"command abbreviations", st.cmd_list, "cmd", false, true, true});
    add_list_section(out,
                     {"command macros for function keys", st.fkey_list, "fkey", false, true, true});
    add_map_section(out, "line mode mappings", "map", term_state.line_maps);
    add_map_section(out, "composition mode mappings", "map!", term_state.compose_maps);
    return out;
}

// ---- Choosing and writing the file ----

std::optional<std::string> non_empty_env(std::string_view name) {
    std::optional<std::string> v = platform::env_get(name);
    if (v && !v->empty()) return v;
    return std::nullopt;
}

std::string user_init_file() {
    if (auto v = non_empty_env("PELMRC")) return *v;
    if (auto v = non_empty_env("MAILRC")) return *v;
    std::optional<std::string> home = get_var("home");
    std::string dir = home && !home->empty() ? *home : platform::temp_dir();
    for (const char* name : {"pelm.rc", "no_alt_mail_file"}) {
        std::string path = dir + "/" + name;
        if (file_access(path, 0) == 0) return path;
    }
    return dir + "/pelm.rc";
}

bool may_overwrite(const std::string& path) {
    print("\"" + trim_filename(path) + "\" exists. Overwrite? ");
    std::string answer;
    if (edit_line(answer, ANSWER_MAX) < 0) return false;
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

// Removes the temporary file unless it was renamed into place.
class temp_name_guard_t {
public:
    explicit temp_name_guard_t(std::string path) : path_(std::move(path)) {}
    ~temp_name_guard_t() {
        if (!path_.empty()) (void)platform::remove_file(path_);
    }
    temp_name_guard_t(const temp_name_guard_t&) = delete;
    temp_name_guard_t& operator=(const temp_name_guard_t&) = delete;
    void release() { path_.clear(); }

private:
    std::string path_;
};

// Writes text and closes the file; false with errno when either failed.
bool write_all(platform::file_t& out, const std::string& text) {
    bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
    int err = errno;  // the reason of a failed write, which the close would not know
    int closed = out.close();
    if (!written) errno = err;
    return written && closed == 0;
}

// The new text goes to a file beside the old one, which it replaces only once it is
// whole: a full disk or a failing write leaves the old settings as they were.
int replace_file(const std::string& name, const std::string& path, const std::string& text) {
    std::string temp = path + ".XXXXXX";
    platform::file_t out = platform::make_temp(temp, 0, "w");
    if (!out) {
        sys_error("Can't open " + name, errno);
        return -1;
    }
    temp_name_guard_t remove_temp(temp);
    if (!write_all(out, text) || platform::rename_file(temp, path) != 0) {
        sys_error(path, errno);
        print("\"" + path + "\" unchanged.\n");
        return -1;
    }
    remove_temp.release();
    return 0;
}

// A device or a pipe cannot be replaced by a renamed file: the text goes into it.
int write_into(const std::string& name, const std::string& path, const std::string& text) {
    platform::file_t out = mask_fopen(path, "w");
    if (!out) {
        sys_error("Can't open " + name, errno);
        return -1;
    }
    if (!write_all(out, text)) {
        sys_error(path, errno);
        return -1;
    }
    return 0;
}

int write_settings(const std::string& name, const std::string& path, const std::string& text) {
    std::optional<platform::file_status_t> st = platform::file_status(path);
    if (st && !st->is_regular) return write_into(name, path, text);
    return replace_file(name, path, text);
}

}  // namespace

std::string init_file_word(std::string_view text, bool quoting, bool after_blank) {
    if (quoting) {
        if (text.find_first_of("'\"") != std::string_view::npos) return always_quoted(text);
        if (text.find_first_of(" \t;|") != std::string_view::npos) return enclosed(text, '\'');
    }
    if (reads_back_bare(text, after_blank, !quoting)) return std::string(text);
    return always_quoted(text);
}

std::string saved_settings() { return build_settings().text; }

int saveopts_cmd(int argc, argv_t& argv, msg_list_t*) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("source");  // the topic of the file it writes
    const std::string name = argc > 1 ? argv[1] : user_init_file();
    path_result_t path = getpath(name, path_need_t::may_be_new);
    if (path.kind == path_kind_t::error) {
        print(name + ": " + path.path + "\n");
        return -1;
    }
    if (path.kind == path_kind_t::directory) {
        print(path.path + " is a directory.\n");
        return -2;
    }
    if (file_access(path.path, 0) == 0 && !may_overwrite(path.path)) {
        print("\"" + path.path + "\" unchanged.\n");
        return -3;
    }
    settings_text_t settings = build_settings();
    if (write_settings(name, path.path, settings.text) != 0) return -1;
    for (const std::string& what : settings.too_long)
        print("saveopts: " + what + ": line too long to be read back.\n");
    print("All variables and options saved in " + trim_filename(path.path) + "\n");
    return 0;
}

}  // namespace pelm
