#include "term/key_map.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "base/base.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr int MACRO_FUNCTION = 1;  // the one function a map has
constexpr const char* FUNCTION_NAME = "macro";
// Counted as typed, before decoding, so a key written \Ca uses three of the 19.
constexpr std::size_t MAX_KEY_ANSWER = 19;
constexpr std::size_t MAX_MACRO_LINE = 256;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string shown(const std::string& key) { return encode_keys(key, key_form_t::backslash); }

// A question read without the completion keys, which would act on the answer.
int ask(const std::string& question, std::string* answer, std::size_t max) {
    print(question);
    struct restore_t {
        // Read before the flag is set below and put back by the destructor, so the old setting
        // returns even when edit_line ends with an exception.
        bool was = term_state.completion_off;
        restore_t() = default;
        restore_t(const restore_t&) = delete;
        restore_t& operator=(const restore_t&) = delete;
        ~restore_t() { term_state.completion_off = was; }
    } restore;
    term_state.completion_off = true;
    return edit_line(*answer, max);
}

// Only warns; add_map stores the map all the same. It stops at the first unknown name, and a
// bracket after a backslash is passed over as ordinary text.
void check_requests(std::string_view expansion) {
    for (std::size_t i = 0; i < expansion.size(); ++i) {
        if (expansion[i] == '\\') {
            ++i;
            continue;
        }
        if (expansion[i] != '[') continue;
        std::size_t close = expansion.find(']', i + 1);
        std::string_view name = expansion.substr(i + 1, close == std::string_view::npos
                                                            ? std::string_view::npos
                                                            : close - i - 1);
        if (name != "getstr" && name != "getline") {
            print("Warning: unrecognized curses command: \"" + std::string(name) + "\"\n");
            return;
        }
        if (close == std::string_view::npos) return;
        i = close;
    }
}

bool begins(const std::string& text, const std::string& start) {
    return text.size() > start.size() && text.compare(0, start.size(), start) == 0;
}

void trace_binding(const std::string& key, const std::string& what) {
    if (core_state.debug)
        print(quoted(key) + " will execute " + quoted(what) + ".\n");
}

struct map_call_t {
    std::string name;       // the command as typed
    std::string help;       // its help topic: map or map!
    key_map_list_t* list;   // the list it works on
    bool remove;            // unmap, unmap!
};

map_call_t read_call(const std::string& name) {
    map_call_t call;
    call.name = name;
    // rfind at position 0 tests the start only. For unmap! this gives removal, the help topic map!
    // and, by its last character, compose_maps.
    call.remove = name.rfind("un", 0) == 0;
    call.help = call.remove ? name.substr(2) : name;
    call.list = !name.empty() && name.back() == '!' ? &term_state.compose_maps
                                                    : &term_state.line_maps;
    return call;
}

int unmap(const map_call_t& call, const argv_t& argv) {
    argv_t keys(argv.begin() + 1, argv.end());
    if (keys.empty()) {
        std::string answer;
        if (ask(call.name + " what? ", &answer, MAX_MACRO_LINE) <= 0) return -1;
        keys.push_back(answer);
    }
    for (std::string key : keys) {
        // Stored keys are decoded, so the typed notation has to be decoded before the search. The
        // loop works on a copy, and a key without a map does not stop the others.
        decode_keys(key);
        if (remove_map(key, call.list) == 0)
            print(quoted(shown(key)) + " isn't bound to a command.\n");
    }
    return 0;
}

void show_one(const map_call_t& call, std::string key) {
    decode_keys(key);
    auto expansion = map_expansion(key, *call.list);
    if (expansion) {
        print(quoted(shown(key)) + " is mapped to ");
        print(quoted(encode_keys(*expansion, key_form_t::caret)) + ".\n");
    } else {
        print(quoted(shown(key)) + " isn't mapped.\n");
    }
}

int map_interactively(const map_call_t& call) {
    std::string key;
    if (ask(call.name + " [<CR>=all, -?=help]: ", &key, MAX_KEY_ANSWER) < 0) return -1;
    // An empty answer lists all maps; having none to list turns into -1.
    if (key.empty()) return show_maps(call.name, *call.list) == 0 ? -1 : 0;
    if (key == "-?") return cmd_help_for(call.help);
    decode_keys(key);
    auto current = map_expansion(key, *call.list);
    print(quoted(shown(key)) + " = <" + (current ? shown(*current) : "unset") + ">\n");
    std::string expansion;
    int n = ask("New macro: ", &expansion, MAX_MACRO_LINE);
    // Giving up at this second question returns 0, while giving up at the first returns -1.
    if (n < 0) return 0;
    if (n == 0) {
        print("Can't bind to null macro\n");
        return 0;
    }
    decode_keys(expansion);
    add_map(key, expansion, call.list);
    trace_binding(key, shown(expansion));
    return 0;
}

}  // namespace

void add_map(const std::string& key, const std::string& expansion, key_map_list_t* list) {
    check_requests(expansion);
    (void)remove_map(key, list);
    // The old map of this key is already gone, so only different keys are compared. The warnings
    // matter because expand_map acts on the first full match: with a and ab both mapped, typing a
    // plays its map at once and ab is not reached.
    for (const key_map& m : *list) {
        if (begins(m.k_key, key))
            print("Warning: " + quoted(key) + " prefixes " + quoted(m.k_key) + " (" +
                  FUNCTION_NAME + ")\n");
        if (begins(key, m.k_key))
            print("Warning: " + quoted(m.k_key) + " (" + FUNCTION_NAME + ") prefixes: " +
                  quoted(key) + "\n");
    }
    key_map m;
    m.k_func = MACRO_FUNCTION;
    m.k_key = key;
    // Stays unset for an empty expansion; expand_map then consumes the key and pushes nothing.
    if (!expansion.empty()) m.k_expansion = expansion;
    list->insert(list->begin(), std::move(m));
}

int remove_map(const std::string& key, key_map_list_t* list) {
    auto it = std::find_if(list->begin(), list->end(),
                           [&](const key_map& m) { return m.k_key == key; });
    if (it == list->end()) return 0;
    list->erase(it);
    return 1;
}

// No value has two causes: the key has no map, or its map was stored with an empty expansion.
// show_one reports both as not mapped.
std::optional<std::string> map_expansion(const std::string& key, const key_map_list_t& list) {
    for (const key_map& m : list)
        if (m.k_key == key) return m.k_expansion;
    return std::nullopt;
}

int show_maps(const std::string& command, const key_map_list_t& list) {
    if (list.empty()) {
        print("No " + command + " settings.\n");
        return -1;
    }
    pager_start();
    (void)pager_text("\nCurrent " + command + " settings:\n\n");
    for (const key_map& m : list) {
        // Cut to 20 characters and then padded to 20, so the expansions line up: character 1 shows
        // as ^A and 18 spaces.
        std::string key = encode_keys(m.k_key, key_form_t::caret).substr(0, 20);
        key.resize(20, ' ');
        std::string line = key + "  " + shown(m.k_expansion.value_or("")) + "\n";
        // Leaves the loop and not the function, so pager_end still runs when the pager stops
        // early.
        if (pager_text(line) < 0) break;
    }
    pager_end();
    return 0;
}

int map_cmd(int, argv_t& argv, msg_list_t*) {
    map_call_t call = read_call(argv.empty() ? "map" : argv[0]);
    if (argv.size() > 1 && argv[1] == "-?") return cmd_help_for(call.help);
    // Removal is settled before the words are counted, because unmap asks its own question when
    // alone and takes every further word as a key. Otherwise one word asks, two show a map, and
    // three or more store one.
    if (call.remove) return unmap(call, argv);
    if (argv.size() == 1) return map_interactively(call);
    if (argv.size() == 2) {
        show_one(call, argv[1]);
        return 0;
    }
    std::string key = argv[1];
    std::string expansion = join_words(argv_t(argv.begin() + 2, argv.end()));
    // An empty key would stand before every typed character.
    if (key.empty()) return cmd_help_for(call.help);
    decode_keys(key);
    decode_keys(expansion);
    trace_binding(key, FUNCTION_NAME);
    add_map(key, expansion, call.list);
    return 0;
}

}  // namespace pelm
