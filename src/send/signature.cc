#include "send/signature.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "base/base.h"
#include "folder/folder.h"
#include "pipe/pipe.h"
#include "platform/platform.h"
#include "send/letter.h"
#include "settings/mail_alias.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::size_t SETTING_MAX = 511;  // the signature setting's buffer, less its NUL
constexpr std::size_t PIPE_READ = 511;    // one read of a program's output: one "line"
constexpr const char* FORTUNE_PROGRAM = "c:/usr/games/fortune";

bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lower_case(a) == lower_case(b);
}

// Whether text at pos begins with word (ignoring case) and the character after it is
// the end or one of ends.
bool word_at(std::string_view text, std::size_t pos, std::string_view word,
             std::string_view ends) {
    if (text.size() - pos < word.size() || !same_text(text.substr(pos, word.size()), word))
        return false;
    std::size_t after = pos + word.size();
    return after == text.size() || ends.find(text[after]) != std::string_view::npos;
}

// The words of an address list, trailing commas off (but the last word's), addresses in
// bang form and "!"/"@" patterns as they are.
std::vector<std::string> list_words(std::string_view list) {
    std::optional<word_vec_t> split = mk_argv(std::string(list), false);
    std::vector<std::string> words;
    if (!split) return words;
    words = std::move(split->words);
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string& w = words[i];
        if (i + 1 < words.size() && w.size() > 1 && w.back() == ',') w.pop_back();
        if (w.empty() || w[0] == '!' || w[0] == '@') continue;
        if (std::optional<std::string> b = bang_form(w)) w = *b;
    }
    return words;
}

bool domain_matches(std::string_view addr, std::size_t last_host, std::string_view domain) {
    while (!domain.empty() && domain[0] == '.') domain.remove_prefix(1);
    if (domain.empty()) return false;
    for (std::size_t i = last_host; i < addr.size(); ++i)
        if ((i == last_host || addr[i - 1] == '.') && word_at(addr, i, domain, ".!"))
            return true;
    return false;
}

bool address_matches(std::string_view addr, std::string_view pat) {
    std::size_t bang = addr.rfind('!');
    if (bang == std::string_view::npos) {  // a local address
        if (!pat.empty() && pat[0] == '*')
            return same_text(addr, pat.size() == 1 ? std::string_view(core_state.login_name)
                                                   : pat.substr(1));
        if (!pat.empty() && pat[0] == '!') {
            for (const std::string& h : settings_state.own_hosts)
                if (same_text(pat.substr(1), h)) return true;
            return false;
        }
        return pat.size() == 1 || same_text(addr, pat);
    }
    std::string_view user = addr.substr(bang + 1);
    if (!pat.empty() && pat[0] == '*')
        return same_text(user, pat.size() == 1 ? std::string_view(core_state.login_name)
                                               : pat.substr(1));
    if (!pat.empty() && pat[0] == '@') {
        std::size_t before = bang == 0 ? std::string_view::npos : addr.rfind('!', bang - 1);
        return domain_matches(addr, before == std::string_view::npos ? 0 : before + 1,
                              pat.substr(1));
    }
    if (!pat.empty() && pat[0] == '!') {
        std::string_view host = pat.substr(1);
        if (host.empty()) return false;
        for (std::size_t i = 0; i < addr.size(); ++i)
            if ((i == 0 || addr[i - 1] == '!') && word_at(addr, i, host, "!")) return true;
        return false;
    }
    return same_text(addr, pat);
}

void debug_words(const char* label, const std::vector<std::string>& words) {
    std::string text = label;
    for (const std::string& w : words) text += "(" + w + ") ";
    print(text + "\n");
}

// An address list of a setting, expanded and reduced to bare addresses; none when its
// aliases cannot be expanded.
std::optional<std::string> bare_list(std::string_view list) {
    std::optional<std::string> expanded = alias_to_address(list);
    if (!expanded) return std::nullopt;
    (void)strip_to_addresses(&*expanded);  // a malformed address was reported; keep the rest
    return expanded;
}

void print_added(int lines) {
    print("added " + std::to_string(lines) + " line" + (lines == 1 ? "" : "s") + "\n");
}

// Runs command (through the command interpreter: the user's own setting) and copies its
// output to the end of the letter; shown is the text reported when it cannot be started.
// The count of reads copied, or none after the report.
std::optional<int> append_program(const std::string& command, const std::string& shown,
                                  std::FILE* letter) {
    pipe_t pipe(open_pipe(command, "r"));
    if (!pipe) {
        sys_error(shown, errno);
        return std::nullopt;
    }
    flags_guard_t guard(IGN_SIGS);
    core_state.glob_flags |= IGN_SIGS;
    std::fseek(letter, 0, SEEK_END);
    int lines = 0;
    std::string line;
    while (platform::read_line(pipe.get(), line, PIPE_READ)) {
        (void)std::fwrite(line.data(), 1, line.size(), letter);
        ++lines;
    }
    (void)pipe.close();
    std::fflush(letter);
    return lines;
}

// The setting autosign2 chooses for these recipients: none when it chooses nothing, an
// empty text when the letter is to get neither signature nor fortune.
std::optional<std::string> alternate_setting(std::string_view recipients) {
    std::optional<std::string> value = get_var("autosign2");
    if (!value) return std::nullopt;
    std::size_t colon = value->find(':');
    if (colon == std::string::npos) {
        if (value->empty()) return std::nullopt;
        return *value;
    }
    std::string_view list = std::string_view(*value).substr(0, colon);
    while (!list.empty() && (list[0] == ' ' || list[0] == '\t')) list.remove_prefix(1);
    if (!list.empty()) {
        std::optional<std::string> bare = bare_list(list);
        if (!bare || compare_addr_lists(recipients, *bare, nullptr) == 0) return std::nullopt;
    }
    std::string_view sig = std::string_view(*value).substr(colon + 1);
    std::size_t start = sig.find_first_not_of(" \t\r\n\f\v");
    return std::string(start == std::string_view::npos ? "" : sig.substr(start));
}

// The program form's command: the setting's program and each recipient quoted as one
// plain word, so that no character of an address reaches the interpreter. The program
// part is the user's own command and runs as written.
std::string program_command(std::string_view program, std::string_view recipients) {
    std::string command(program);
    if (std::optional<std::vector<std::string>> bare = bare_addresses(recipients))
        for (const std::string& a : *bare) command += " " + platform::sh_quote(a);
    return command;
}

// Appends the signature; false when the letter is to get neither it nor a fortune.
bool add_signature(std::string_view recipients, std::FILE* letter) {
    bool talk = !word_in_var("quiet", "autosign");
    std::optional<std::string> setting = alternate_setting(recipients);
    if (setting && setting->empty()) return false;
    const char* message = "Using alternate signature... ";
    if (!setting) {
        message = "Signing letter... ";
        std::optional<std::string> autosign = get_var("autosign");
        if (autosign && !autosign->empty()) {
            setting = *autosign;
        } else {
            std::optional<std::string> home = get_var("home");
            setting = (home && !home->empty() ? *home : platform::temp_dir()) + "/signatur.e";
        }
    }
    if (setting->size() > SETTING_MAX) setting->resize(SETTING_MAX);
    if (talk) print(message);
    std::fseek(letter, 0, SEEK_END);
    (void)std::fputc('\n', letter);
    std::fflush(letter);

    const std::string& s = *setting;
    switch (s[0]) {
        case '$':
            if (std::optional<std::string> v = get_var(std::string_view(s).substr(1))) {
                write_escaped(*v, letter);
                if (talk) print("\n");
            } else {
                print("(" + s + " isn't set -- letter not signed)\n");
            }
            break;
        case '\\':
        case '[': {
            std::string_view text = s;
            if (s[0] == '[') text = text.substr(1, text.find(']') - 1);
            write_escaped(text, letter);
            if (talk) print("\n");
            break;
        }
        case '|':
        case '!': {
            std::string shown = s.substr(1) + " " + std::string(recipients);
            std::optional<int> lines =
                append_program(program_command(std::string_view(s).substr(1), recipients),
                               shown, letter);
            if (lines && talk) print_added(*lines);
            break;
        }
        default:
            (void)std::fputs("-- \n", letter);
            std::fflush(letter);
            (void)file_copy(s, letter, "r");
            break;
    }
    return true;
}

bool full_path(std::string_view v) {
    if (!v.empty() && (v[0] == '/' || v[0] == '\\')) return true;
    return v.size() >= 3 && v[1] == ':' && (v[2] == '/' || v[2] == '\\');
}

void add_fortune(std::string_view recipients, std::FILE* letter) {
    bool talk = !word_in_var("quiet", "fortune");
    if (std::optional<std::string> fortunates = get_var("fortunates")) {
        std::optional<std::string> bare = bare_list(*fortunates);
        if (!bare) return;
        std::string missing;
        if (compare_addr_lists(recipients, *bare, &missing) == 0) {
            if (talk) print("\"fortunates\" does not contain \"" + missing + "\".\nNo fortune added.\n");
            return;
        }
    }
    if (talk) print("You may be fortunate... ");
    std::optional<std::string> value = get_var("fortune");
    std::string command, shown;
    if (value && full_path(*value)) {
        command = shown = *value;
    } else {
        // The default program's drive path goes to the interpreter in its host form.
        std::string option = value && !value->empty() && (*value)[0] == '-' ? *value : "-s";
        command = platform::sh_host_path(FORTUNE_PROGRAM) + " " + option;
        shown = std::string(FORTUNE_PROGRAM) + " " + option;
    }
    std::optional<int> lines = append_program(command, shown, letter);
    if (lines && talk) print_added(*lines);
}

}  // namespace

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            c = text[++i];
            c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        out += c;
    }
    return out;
}

void write_escaped(std::string_view text, std::FILE* stream) {
    std::string out = unescape(text) + '\n';
    (void)std::fwrite(out.data(), 1, out.size(), stream);
    std::fflush(stream);
}

int compare_addr_lists(std::string_view list1, std::string_view list2, std::string* out) {
    std::vector<std::string> addrs = list_words(list1);
    std::vector<std::string> patterns = list_words(list2);
    if (core_state.debug != 0) {
        print("\n");
        debug_words("list1 = ", addrs);
        debug_words("list2 = ", patterns);
        print("\n");
    }
    for (const std::string& a : addrs) {
        bool found = false;
        for (const std::string& p : patterns)
            if (address_matches(a, p)) {
                found = true;
                break;
            }
        if (!found) {
            if (out) *out = a;
            return 0;
        }
    }
    return 1;
}

void sign_letter(std::string_view recipients, std::uint32_t send_flags, std::FILE* letter) {
    std::size_t start = recipients.find_first_not_of(" \t\r\n\f\v");
    if (start == std::string_view::npos) return;
    recipients.remove_prefix(start);
    bool go_on = true;
    if (send_flags & SIGN) go_on = add_signature(recipients, letter);
    flush_output();
    if (!go_on) return;
    if (send_flags & DO_FORTUNE) add_fortune(recipients, letter);
    flush_output();
}

}  // namespace pelm
