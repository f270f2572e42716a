#include "term/completion.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "folder/folder.h"
#include "settings/settings.h"
#include "term/term.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::string_view WILDCARDS = "?*[{";
constexpr std::size_t MIN_CELL = 10;
constexpr std::size_t MAX_COLUMNS = 8;
constexpr std::size_t SCREEN_WIDTH = 80;
constexpr std::size_t WIDEST_CELL = 70;

// What the last word of the line expanded to.
struct expansion_t {
    // Tested just for failure by complete_word; drop_ignored may shorten results without changing
    // it, so go by results.size() for the number of names.
    int count = 0;                     // -1: the expansion failed
    std::vector<std::string> results;  // as shown and typed (shortened when marked)
    bool exact = false;                // the word's own pattern matched; else candidates
    bool path_word = false;            // compared from the start of the results
};

std::size_t common_length(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

// Looks for "completion" as a whole word in quiet, with commas and tabs counted as blanks.
// "newmail,completion" matches at 8 and ends at 18, the end of the text; "nocompletion" does not
// match.
bool quiet_completion() {
    auto quiet = get_var("quiet");
    if (!quiet) return false;
    std::string words = *quiet;
    std::replace(words.begin(), words.end(), ',', ' ');
    std::replace(words.begin(), words.end(), '\t', ' ');
    std::size_t at = 0;
    while ((at = words.find("completion", at)) != std::string::npos) {
        std::size_t end = at + 10;
        if ((at == 0 || words[at - 1] == ' ') && (end == words.size() || words[end] == ' '))
            return true;
        at = end;
    }
    return false;
}

std::string last_component(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names matching fignore go behind the others, or away when others remain.
void drop_ignored(std::vector<std::string>* results) {
    auto value = get_var("fignore");
    if (results->size() < 2 || !value || value->empty()) return;
    auto vec = mk_argv(*value, false);
    if (!vec) return;
    std::vector<std::string> patterns;
    for (std::string word : vec->words) {
        // A bare suffix such as ".o" becomes "*.o", so that it matches names ending in it.
        if (word[0] == '.' && word.find_first_of(WILDCARDS) == std::string::npos)
            word.insert(0, "*");
        patterns.push_back(std::move(word));
    }
    if (core_state.debug) print("ignoring " + join_words(patterns) + "\n");
    std::vector<std::string> kept;
    for (const std::string& r : *results) {
        std::string name = last_component(r);
        bool ignored = std::any_of(patterns.begin(), patterns.end(),
                                   [&](const std::string& p) { return glob_match(name, p); });
        if (!ignored) kept.push_back(r);
    }
    // When all names are ignored the list stays as it was, so completion still has something to
    // offer.
    if (!kept.empty()) *results = std::move(kept);
}

expansion_t expand_word(std::string_view word, bool listing) {
    expansion_t x;
    bool shorten = false;
    if (word.find_first_of(WILDCARDS) != std::string_view::npos) {
        x.path_word = true;
        shorten = word[0] == '+' || word[0] == '~';
        x.count = expand_filenames(word, &x.results);
        x.exact = x.count > 0;
        // "ma?" without a match is tried again as "ma?*"; exact stays false, so those names count
        // as candidates.
        if (x.count == 0) x.count = expand_filenames(std::string(word) + "*", &x.results);
    } else {
        x.path_word = !word.empty() && (word[0] == '+' || word[0] == '~' || word[0] == '%');
        shorten = x.path_word && word.size() > 1;
        std::string pattern(word);
        // A lone "+", "~" or "%" is expanded as it is, except that listing "+" uses "+*". An empty
        // word becomes "*".
        if (!(x.path_word && word.size() == 1) || (listing && word == "+")) pattern += '*';
        x.count = expand_filenames(pattern, &x.results);
    }
    if (shorten)
        for (std::string& r : x.results) r = trim_filename(r);
    if (!listing) drop_ignored(&x.results);
    return x;
}

// The longest beginning all candidates share; 0 for exact results or a single one.
std::size_t common_part(const expansion_t& x) {
    if (x.exact || x.results.size() < 2) return 0;
    std::size_t n = x.results[0].size();
    for (const std::string& r : x.results) n = std::min(n, common_length(x.results[0], r));
    // Names that differ within a character share only the characters before it.
    return cut_to_bytes(x.results[0], n);
}

// Appends the names of one run of columns, each no wider than WIDEST_CELL.
void columns(const std::vector<std::string>& names, std::string* out) {
    if (names.empty()) return;
    auto cell = [](const std::string& s) { return std::max(text_cells(s) + 2, MIN_CELL); };
    std::size_t cols = 1, rows = names.size();
    std::vector<std::size_t> widths;
    for (std::size_t c = MAX_COLUMNS; c >= 1; --c) {
        std::size_t r = (names.size() + c - 1) / c;
        std::vector<std::size_t> w((names.size() + r - 1) / r, 0);
        for (std::size_t i = 0; i < names.size(); ++i) w[i / r] = std::max(w[i / r], cell(names[i]));
        std::size_t total = 0;
        for (std::size_t x : w) total += x;
        if (total <= SCREEN_WIDTH || c == 1) {
            cols = w.size();
            rows = r;
            widths = std::move(w);
            break;
        }
    }
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t col = 0; col < cols; ++col) {
            std::size_t i = col * rows + row;
            if (i >= names.size()) break;
            *out += names[i];
            bool last = col + 1 == cols || (col + 1) * rows + row >= names.size();
            if (last) break;
            out->append(widths[col] - text_cells(names[i]), ' ');
        }
        *out += '\n';
    }
}

void list_names(const std::vector<std::string>& names) {
    std::string out;
    std::vector<std::string> run;
    for (const std::string& name : names) {
        if (std::max(text_cells(name) + 2, MIN_CELL) > WIDEST_CELL) {
            columns(run, &out);
            run.clear();
            out += name + "\n";
        } else {
            run.push_back(name);
        }
    }
    columns(run, &out);
    print(out);
}

int list_results(const expansion_t& x, const std::string& line) {
    std::size_t common = common_part(x);
    if (common > 0) {
        std::size_t slash = x.results[0].find_last_of('/', common - 1);
        common = slash == std::string::npos ? 0 : slash + 1;
    }
    std::vector<std::string> names;
    for (const std::string& r : x.results) names.push_back(r.substr(common));
    print("\n");
    list_names(names);
    if (!(core_state.glob_flags & IS_GETTING))
        print(format_prompt(folder_state.current_msg, settings_state.prompt_format,
                            command_seam.next_history_event()));
    print(shown_text(line));
    flush_output();
    return 1;
}

void push_typed(const std::string& text) {
    if (text.empty()) return;
    core_state.glob_flags |= QUOTE_MACRO;
    (void)push_input(text);
}

int complete_results(const expansion_t& x, const std::string& word, std::string& line,
                     int* wrap_column) {
    const std::vector<std::string>& r = x.results;
    bool single = x.exact || r.size() == 1;
    if (!x.exact && r[0].size() <= word.size()) return complete_bell(1);
    std::size_t common = common_part(x);
    std::size_t kept = word.size();
    if (x.path_word && (common > 0 || single)) {
        kept = common_length(r[0], word);
        if (word == r[0] && !x.exact) (void)complete_bell(0);
        // The editor erases whole characters: what it took of the shared part comes back
        // with the rest of the result.
        const std::size_t keep = line.size() - (word.size() - kept);
        while (line.size() > keep) erase_last(line, wrap_column);
        kept -= std::min(kept, keep - line.size());
    }
    if (single) {
        std::string text = r[0].size() > kept ? r[0].substr(kept) : std::string();
        for (std::size_t i = 1; i < r.size(); ++i) text += " " + r[i];
        push_typed(text);
        return 1;
    }
    if (common > kept) push_typed(r[0].substr(kept, common - kept));
    if (!word.empty()) (void)complete_bell(0);
    return 1;
}

}  // namespace

// Hands result back so that callers can ring and return in one step; a negative result rings even
// when quiet mentions completion.
int complete_bell(int result) {
    if (result < 0 || !quiet_completion()) print_err("\a");
    return result;
}

// Returns -1 for an empty line or a failed expansion, else 1, even when no name matched.
int complete_word(std::string& line, bool listing, int* wrap_column) {
    if (line.empty()) {
        print_err("\a");
        return -1;
    }
    std::size_t cut = line.find_last_of(" \t;|");
    std::string word = cut == std::string::npos ? line : line.substr(cut + 1);
    expansion_t x = expand_word(word, listing);
    if (x.count < 0) {
        print_err("\a");
        return -1;
    }
    if (x.results.empty()) return complete_bell(1);
    if (core_state.debug) print("result is: " + join_words(x.results) + "\n");
    if (listing) return list_results(x, line);
    return complete_results(x, word, line, wrap_column);
}

}  // namespace pelm
