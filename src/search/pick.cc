#include "search/pick.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "base/base.h"
#include "folder/folder.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "search/matcher.h"
#include "search/search.h"
#include "settings/settings.h"
#include "view/view.h"

namespace pelm {

search_state_t search_state;

namespace {

constexpr std::size_t MAX_HEADER_NAME = 63;
// Counts beyond this select as much as any larger number would.
constexpr int COUNT_CAP = 1000000;

std::size_t index(int n) { return static_cast<std::size_t>(n); }

// The value of quiet holds the word pick (any case, words split at blanks, tabs, commas).
bool quiet_about_pick() {
    // "mail,PICK" counts as quiet, "picky" does not, since whole words are compared. An empty word
    // between two separators matches nothing.
    std::optional<std::string> v = get_var("quiet");
    if (!v) return false;
    std::size_t i = 0;
    while (i < v->size()) {
        std::size_t e = v->find_first_of(" \t,", i);
        if (e == std::string::npos) e = v->size();
        if (lower_text(std::string_view(*v).substr(i, e - i)) == "pick") return true;
        i = e + 1;
    }
    return false;
}

// The leading digits of text as a count; 0 when there are none.
int read_count(std::string_view text) {
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Capping at each digit keeps the product in range: n is at most 1000000 before the step,
        // so the sum stays below 10000010 however many digits follow.
        n = std::min(n * 10 + (c - '0'), COUNT_CAP);
    }
    return n;
}

int count_members(const msg_list_t& list) {
    int n = 0;
    for (int i = 0; i < folder_state.msg_cnt(); ++i) n += list.test(index(i));
    return n;
}

std::string counted(const char* which, int n) {
    return std::string(which) + " " + std::to_string(n) + " message" + (n > 1 ? "s" : "");
}

// One blank goes between words, so the words foo and bar are searched for as "foo bar", whatever
// blanks were typed between them.
std::string joined(std::span<const std::string> words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ' ';
        out += words[i];
    }
    return out;
}

// ---- Options ----

// A head or tail count word; false after the message for a zero count.
bool take_count(const std::string& word, pick_call_t* call) {
    // "+5" sets head to 5 and "-5" sets tail to 5. The order of the two matters: a tail count met
    // before a head count clears head_first, so "-10 +3" means the first 3 of the last 10.
    int n = read_count(std::string_view(word).substr(1));
    if (word[0] == '+') {
        call->head = n;
    } else {
        call->tail = n;
        if (call->head == -1) call->head_first = false;
    }
    if (n != 0) return true;
    print("pick: invalid head/tail number: " + word.substr(1) + "\n");
    return false;
}

// -r: the list that follows (in the rest of this word, or in the next words) becomes the
// input. *i is left on the last word used.
bool take_input_list(const argv_t& argv, std::size_t* i, bool piped, msg_list_t* input) {
    // Without a pipe the input starts as the whole folder and must be emptied, or the list would
    // narrow nothing.
    if (!piped) input->reset();
    const std::string& word = argv[*i];
    if (word.size() > 2) {
        const std::vector<std::string> rest = {word.substr(2)};
        return get_msg_list(rest, input) >= 0;
    }
    // The caller's loop adds one more to *i, so moving it by the words used, and no further, makes
    // the loop go on with the word after the list.
    int used = get_msg_list(std::span<const std::string>(argv).subspan(*i + 1), input);
    if (used < 0) return false;
    *i += static_cast<std::size_t>(used);
    return true;
}

bool take_date(const argv_t& argv, std::size_t* i, bool ukdate, pick_call_t* call) {
    if (*i + 1 >= argv.size()) {
        print("Specify a date for -d\n");
        return false;
    }
    ++*i;
    call->when = parse_pick_date(argv[*i], ukdate, platform::local_time(platform::now()));
    return call->when.has_value();
}

// -a: the age's words are taken; the date is the local day that long ago.
bool take_age(const argv_t& argv, std::size_t* i, pick_call_t* call) {
    if (*i + 1 >= argv.size()) {
        print("Specify a date for -a\n");
        return false;
    }
    std::optional<pick_age_t> age = parse_pick_age(std::span<const std::string>(argv).subspan(*i + 1));
    if (!age) return false;
    *i += age->words;
    std::time_t then = platform::now() - static_cast<std::time_t>(age->seconds);
    // The date keeps the counting of std::tm: years since 1900 and months from 0, so March 2024 is
    // 124 and 2. The time of day is dropped, so the age selects a whole day.
    std::tm tm = platform::local_time(then);
    pick_when_t when;
    when.date = {tm.tm_year, tm.tm_mon, tm.tm_mday};
    when.before = age->before;
    when.after = age->after;
    call->when = when;
    return true;
}

bool take_field(const argv_t& argv, std::size_t* i, char which, pick_call_t* call) {
    // A field of 0 means that none was chosen yet; a second choice is refused, even the same one
    // again.
    if (call->field != 0) {
        print("Specify one of `s', `f', `t' or `h' only\n");
        return false;
    }
    if (which != 'h') {
        call->field = which;
        return true;
    }
    if (*i + 1 >= argv.size()) {
        print("Specify header to search for.\n");
        return true;
    }
    ++*i;
    if (argv[*i].size() > MAX_HEADER_NAME) {
        print("pick: header name too long: " + argv[*i] + "\n");
        return false;
    }
    // Stored in lower case, like the literal names that field_text hands to header_field.
    call->header = lower_text(argv[*i]);
    call->field = 'h';
    return true;
}

// Walks the option words; *at is left on the first word of the expression.
bool read_options(const argv_t& argv, std::size_t* at, bool ukdate, bool piped,
                  pick_call_t* call, msg_list_t* input) {
    std::size_t i = *at;
    for (; i < argv.size(); ++i) {
        const std::string& w = argv[i];
        // The first word that begins with neither sign starts the expression; an empty word does
        // so too, and testing for it first keeps w[0] valid.
        if (w.empty() || (w[0] != '-' && w[0] != '+')) break;
        // Counts must be recognised before the flag letters, or "-5" would end as an unknown flag.
        if (w[0] == '+' || (w.size() > 1 && w[1] >= '0' && w[1] <= '9')) {
            if (!take_count(w, call)) return false;
            continue;
        }
        // A lone "-" has no letter; the NUL stands for that and falls through to the unknown flag
        // message.
        char c = w.size() > 1 ? w[1] : '\0';
        bool ok = true;
        switch (c) {
        case 'e':
            // -e ends the options at once, so the expression after it may begin with "-" or "+".
            if (i + 1 >= argv.size()) {
                print("use: -e expression...\n");
                return false;
            }
            *at = i + 1;
            return true;
        case 'r': ok = take_input_list(argv, &i, piped, input); break;
        case 'd': ok = take_date(argv, &i, ukdate, call); break;
        case 'a': ok = take_age(argv, &i, call); break;
        case 's':
        case 'f':
        case 't':
        case 'h': ok = take_field(argv, &i, c, call); break;
        case 'i': call->ignore_case = true; break;
        case 'x': call->invert = true; break;
        default:
            print(std::string("pick: unknown flag: ") + (c ? std::string(1, c) : "") + "\n");
            return false;
        }
        if (!ok) return false;
    }
    *at = i;
    return true;
}

// ---- The tests of one message ----

// The sender on the "From " line: the word after its first blank, or the address of the
// list-archive form.
std::optional<std::string> first_line_sender(int n) {
    std::optional<std::string> line = msg_get(n, MAXMSGLINE);
    if (!line) return std::nullopt;
    if (auto joined = list_archive_sender(*line)) return joined;
    std::size_t b = line->find(' ');
    if (b == std::string::npos) return std::nullopt;
    std::size_t e = line->find_first_of(" \t\r\n", b + 1);
    return line->substr(b + 1, e == std::string::npos ? std::string::npos : e - b - 1);
}

// A message without a From: header falls back to its first line, and one without To: to
// Apparently-To:. An empty result means that the message has no such field.
std::optional<std::string> field_text(int n, const pick_call_t& call) {
    switch (call.field) {
    case 's': return header_field(n, "subject");
    case 'f': {
        std::optional<std::string> from = header_field(n, "from");
        return from ? from : first_line_sender(n);
    }
    case 't': {
        std::optional<std::string> to = header_field(n, "to");
        return to ? to : header_field(n, "apparently-to");
    }
    default: return header_field(n, call.header);
    }
}

// The message as shown (decoded headers and text parts), line by line; only messages that
// declare an encoding or charset, or hold encoded words, are decoded for it.
bool shown_found(int n, const pick_call_t& call, const platform::ere_t& re) {
    if (!shown_differs(n)) return false;
    std::optional<std::string> text = shown_text(n);
    if (!text) return false;
    std::string_view rest = *text;
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        std::size_t len = std::min(nl == std::string_view::npos ? rest.size() : nl + 1,
                                   static_cast<std::size_t>(MAXLINELEN - 1));
        if (text_matches(re, rest.substr(0, len), call.ignore_case)) return true;
        rest.remove_prefix(len);
    }
    return false;
}

// The whole message, the "From " line and headers included, a line (or a 511-byte piece
// of a longer one) at a time, up to the first line that matches.
bool text_found(int n, const pick_call_t& call, const platform::ere_t& re) {
    if (call.field != 0) {
        std::optional<std::string> text = field_text(n, call);
        if (!text) return false;
        if (text_matches(re, *text, call.ignore_case)) return true;
        // The text as the reader sees it matches too.
        std::string shown = shown_header_text(n, *text);
        return shown != *text && text_matches(re, shown, call.ignore_case);
    }
    if (!msg_get(n, 0)) return false;
    std::FILE* f = folder_state.tmpf.get();
    std::int64_t left = folder_state.msg[n].m_size;
    std::string piece;
    while (left > 0) {
        std::size_t max = static_cast<std::size_t>(std::min<std::int64_t>(left, MAXLINELEN));
        if (!platform::read_line(f, piece, max)) break;
        left -= static_cast<std::int64_t>(piece.size());
        if (text_matches(re, piece, call.ignore_case)) return true;
    }
    return shown_found(n, call, re);
}

bool date_found(int n, const pick_when_t& when) {
    const message_t& m = folder_state.msg[n];
    const std::string& value =
        (core_state.glob_flags & DATE_RECV) ? m.m_date_recv : m.m_date_sent;
    std::optional<pick_date_t> date = value_date(value);
    // A date that value_date cannot read is a miss, not an error.
    return date && date_matches(*date, when);
}

// Marks in *result at most limit (negative: any number) messages of input that match.
// The number marked, or -1 after a message.
int search(int limit, const pick_call_t& call, const msg_list_t& input, msg_list_t* result) {
    platform::ere_t& re = search_state.pick_regexp;
    std::string pattern = pick_pattern(call.expression, call.ignore_case);
    if (!pattern.empty()) {
        platform::ere_compile_t compiled = re.compile(pattern);
        if (compiled == platform::ere_compile_t::too_complex) {
            print("pick: expression too complex (a repetition count above 1000, or too "
                  "large to match): " + pattern + "\n");
            return -1;
        }
        if (compiled != platform::ere_compile_t::ok) {
            print("regcmp error: " + pattern + "\n");
            return -1;
        }
        pick_folding(re, call.expression, call.ignore_case);
    } else if (!re && !call.when) {
        print("No previous regular expression\n");
        return -1;
    }
    int found = 0;
    // A header of every message: the header blocks come from one mapping of the working
    // copy, each read once.
    std::optional<working_copy_map_t> map;
    if (call.field != 0 && !call.when) map.emplace();
    for (int n = 0; n < folder_state.msg_cnt() && limit != 0; ++n) {
        if (!input.test(index(n))) continue;
        // A long search stays interruptible between messages.
        platform::poll();
        header_block_scope_t one_block;
        bool hit = call.when ? date_found(n, *call.when) : text_found(n, call, re);
        if (!hit) continue;
        result->set(index(n));
        ++found;
        if (limit > 0) --limit;
    }
    return found;
}

// Copies the input into *result in order, the first head of them when head_first.
int take_input(const pick_call_t& call, const msg_list_t& input, msg_list_t* result) {
    int taken = 0;
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!input.test(index(n))) continue;
        if (call.head_first && call.head != -1 && taken >= call.head) break;
        result->set(index(n));
        ++taken;
    }
    return taken;
}

// Keeps the last keep members of *result.
void keep_last(int keep, int members, msg_list_t* result) {
    for (int n = 0; n < folder_state.msg_cnt() && members > keep; ++n) {
        if (!result->test(index(n))) continue;
        result->reset(index(n));
        --members;
    }
}

// Keeps the first keep members of *result.
void keep_first(int keep, msg_list_t* result) {
    int kept = 0;
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!result->test(index(n))) continue;
        if (kept < keep)
            ++kept;
        else
            result->reset(index(n));
    }
}

// Options, the search and the counts: the number of messages left in *result, or -1.
int find_messages(const argv_t& argv, bool ukdate, bool piped, bool verbose,
                  msg_list_t* input, msg_list_t* result) {
    if (folder_state.msg_cnt() == 0) {
        print("No Messages.\n");
        return -1;
    }
    pick_call_t call;
    std::size_t at = 1;
    if (!read_options(argv, &at, ukdate, piped, &call, input)) return -1;
    const bool counts = call.head != -1 || call.tail != -1;
    if (call.invert && counts) {
        print("Can't specify -x and head/tail options together.\n");
        return -1;
    }
    if (at < argv.size()) call.expression = joined(std::span<const std::string>(argv).subspan(at));
    if (call.expression.size() > MAX_PICK_EXPRESSION) {
        print("pick: expression too long (at most " + std::to_string(MAX_PICK_EXPRESSION) +
              " characters)\n");
        return -1;
    }
    const bool searching = !call.expression.empty() || !counts;
    if (verbose) print(pick_progress(call, searching, piped));
    if (call.when && call.ignore_case) print("using date: -i flag ignored.\n");

    int found = 0;
    if (!searching) {
        found = take_input(call, *input, result);
    } else {
        int limit = call.head_first ? call.head : folder_state.msg_cnt();
        found = search(limit, call, *input, result);
        if (found < 0) return -1;
    }
    if (call.invert) {
        *result ^= *input;
        found = count_members(*result);
    }
    if (found == 0) return 0;
    if (call.tail != -1) {
        keep_last(call.tail, found, result);
        found = std::min(found, call.tail);
    }
    if (!call.head_first && call.head != -1) {
        keep_first(call.head, result);
        found = std::min(found, call.head);
    }
    return found;
}

}  // namespace

std::string pick_progress(const pick_call_t& call, bool searching, bool piped) {
    const bool head = call.head != -1;
    const bool tail = call.tail != -1;
    std::string s;
    if (!head && !tail) {
        s = "Searching for messages";
    } else {
        s = "Finding the ";
        // The count applied last is named first. Head 10 and tail 3 with head_first set give
        // "Finding the last 3 messages of the first 10"; with it clear, "Finding the first 10
        // messages of the last 3".
        if (head && (!call.head_first || !tail))
            s += counted("first", call.head);
        else
            s += counted("last", call.tail);
        if (head && tail)
            s += call.head_first ? " of the first " + std::to_string(call.head)
                                 : " of the last " + std::to_string(call.tail);
    }
    if (searching && call.when) {
        s += " dated ";
        const pick_when_t& w = *call.when;
        // The inverse of an inclusive bound excludes the day itself, so "on or before" turns into
        // "after" and "on or after" into "before".
        if (call.invert) {
            if (w.before) s += "after ";
            else if (w.after) s += "before ";
        } else {
            if (w.before) s += "on or before ";
            else if (w.after) s += "on or after ";
        }
        s += date_text(w.date);
    } else if (searching) {
        s += std::string(" that ") + (call.invert ? "do not " : "") + "contain \"" +
             (call.expression.empty() ? "<previous expression>" : call.expression) + "\"";
        switch (call.field) {
        case 's': s += " in subject line"; break;
        case 'f': s += " from author names"; break;
        case 't': s += " from the To: field"; break;
        case 'h': s += " from the message header \"" + call.header + ":\""; break;
        default: break;
        }
    } else {
        if (head && tail) s += " messages";
        if (piped) s += " from the input list";
    }
    return s + ".\n";
}

int pick_cmd(int argc, argv_t& argv, msg_list_t* list) {
    if (argc > 1 && argv[1] == "-?") return cmd_help_for("pick");
    msg_list_t own;
    if (!list) list = &own;
    const bool ukdate = is_set("ukdate");
    const bool piped = (core_state.glob_flags & IS_PIPE) != 0;
    const bool to_pipe = (core_state.glob_flags & DO_PIPE) != 0;
    msg_list_t input;
    if (piped) {
        input = *list;
    } else {
        for (int n = 0; n < folder_state.msg_cnt(); ++n) input.set(index(n));
    }
    msg_list_t result;
    const bool verbose = !quiet_about_pick() && !to_pipe;
    if (find_messages(argv, ukdate, piped, verbose, &input, &result) < 0) return -1;
    for (int n = 0; n < folder_state.msg_cnt(); ++n) {
        if (!result.test(index(n))) {
            list->reset(index(n));
            continue;
        }
        if (!to_pipe) print(hdr_line(n) + "\n");
        list->set(index(n));
    }
    return 0;
}

}  // namespace pelm
