#include "term/file_names.h"

#include <algorithm>
#include <cstddef>

#include "platform/dirs.h"
#include "platform/files.h"
#include "settings/paths.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::string_view WILDCARDS = "?*[{";
// Program paths may use either separator; the platform turns both into "/".
constexpr std::string_view SEPARATORS = "/\\";

// The position of the "}" matching the "{" at open, or npos.
std::size_t matching_brace(std::string_view text, std::size_t open) {
    // Scanning starts on the open brace itself, which brings depth to 1; in {a{b}c} it goes 1, 2,
    // 1 and reaches 0 at index 6.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::size_t first_open_brace(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '{')
            return i;
    }
    return std::string_view::npos;
}

// The alternatives between the braces, split at the commas of the outermost level.
std::vector<std::string> alternatives(std::string_view inner) {
    // Starts with one empty text, so {} gives one empty alternative, and {a,} gives a and an empty
    // one.
    std::vector<std::string> out(1);
    int depth = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (c == '\\' && i + 1 < inner.size()) {
            // The backslash stays with its character because braces scans the joined text again;
            // without it an escaped brace would open a group there.
            out.back() += c;
            out.back() += inner[++i];
            continue;
        }
        if (c == '{') ++depth;
        if (c == '}') --depth;
        if (c == ',' && depth == 0)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Expands the first group, then calls itself on each joined text, which deals with nested and
// later groups. Each round removes one pair of braces, so the recursion ends.
bool braces(std::string_view pattern, std::vector<std::string>* list) {
    std::size_t open = first_open_brace(pattern);
    if (open == std::string_view::npos) {
        list->emplace_back(pattern);
        return true;
    }
    std::size_t close = matching_brace(pattern, open);
    if (close == std::string_view::npos) return false;
    std::string_view prefix = pattern.substr(0, open);
    std::string_view suffix = pattern.substr(close + 1);
    std::vector<std::string> alts = alternatives(pattern.substr(open + 1, close - open - 1));
    // Taken last to first: a{x,y}{1,2} gives ay2, ay1, ax2, ax1. expand_filenames walks that list
    // backwards and so meets the patterns as written.
    for (auto alt = alts.rbegin(); alt != alts.rend(); ++alt) {
        std::string text(prefix);
        text += *alt;
        text += suffix;
        if (!braces(text, list)) return false;
    }
    return true;
}

// Adds the files matching path (wildcards in any component) to out; false when a
// directory cannot be read.
bool match_path(const std::string& path, std::vector<std::string>* out) {
    std::size_t wild = path.find_first_of(WILDCARDS);
    if (wild == std::string::npos) {
        if (platform::file_status(path)) out->push_back(path);
        return true;
    }
    std::size_t sep = path.find_last_of(SEPARATORS, wild);
    std::size_t comp_start = sep == std::string::npos ? 0 : sep + 1;
    std::size_t comp_end = path.find_first_of(SEPARATORS, wild);
    std::string component = path.substr(comp_start, comp_end - comp_start);
    std::string dir = sep == std::string::npos ? "" : path.substr(0, sep);
    if (sep != std::string::npos && dir.empty()) dir = "/";
    auto entries = platform::list_directory(dir.empty() ? "." : dir);
    if (!entries) return false;
    // Names starting with a dot match only when the component starts with one too. The component
    // holds the wildcard, so it has a first character.
    bool hidden_too = component[0] == '.';
    for (const std::string& name : *entries) {
        if (name[0] == '.' && !hidden_too) continue;
        if (!glob_match(name, component)) continue;
        std::string found = dir.empty() ? name : dir == "/" ? "/" + name : dir + "/" + name;
        if (comp_end == std::string::npos) {
            out->push_back(std::move(found));
            continue;
        }
        // Only directories lead on to the rest; a plain file there is no match.
        auto st = platform::file_status(found);
        if (st && st->is_dir && !match_path(found + "/" + path.substr(comp_end + 1), out))
            return false;
    }
    return true;
}

}  // namespace

int expand_braces(std::string_view pattern, std::vector<std::string>* list) {
    list->clear();
    if (braces(pattern, list)) return static_cast<int>(list->size());
    list->clear();
    return -1;
}

int expand_filenames(std::string_view pattern, std::vector<std::string>* list) {
    std::vector<std::string> patterns;
    list->clear();
    if (expand_braces(pattern, &patterns) < 0) return -1;
    std::vector<std::string> found;
    for (auto p = patterns.rbegin(); p != patterns.rend(); ++p) {
        path_result_t expanded = getpath(*p, path_need_t::may_be_new);
        if (expanded.kind == path_kind_t::error) return -1;
        if (expanded.kind == path_kind_t::directory) {
            found.push_back(std::move(expanded.path));
        } else if (!match_path(expanded.path, &found)) {
            return -1;
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    *list = std::move(found);
    return static_cast<int>(list->size());
}

}  // namespace pelm
