#include "folder/reply_to.h"

#include <utility>
#include <vector>

#include "base/base.h"
#include "folder/folder.h"
#include "folder/own_addresses.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::size_t FROM_LINE_MAX = 256;
constexpr std::size_t REPLY_ROOM = 510;

enum class source_t { header, return_path, from_line };

struct sender_t {
    std::string value;
    source_t source = source_t::header;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The sender word of the separator line as a plain address; "" when there is none.
std::string from_line_sender(const reply_message_t& m, int debug) {
    auto line = m.from_line ? m.from_line() : std::nullopt;
    if (!line || line->compare(0, 5, "From ") != 0) return {};
    std::string_view rest = std::string_view(*line).substr(5);
    std::size_t e = rest.find_first_of(" \t\r\n");
    std::optional<std::string> joined = list_archive_sender(*line);
    if (joined) rest = *joined, e = std::string_view::npos;
    std::string out;
    if (!from_line_to_address(rest.substr(0, e), &out, debug)) return {};
    return out;
}

std::vector<std::string> header_names(std::string_view list) {
    std::vector<std::string> names;
    std::string word;
    for (char c : list) {
        if (is_blank(c) || c == ',' || c == ':') {
            if (!word.empty()) names.push_back(std::move(word));
            word.clear();
        } else {
            word += lower(c);
        }
    }
    if (!word.empty()) names.push_back(std::move(word));
    return names;
}

std::optional<sender_t> from_reply_to_hdr(const reply_message_t& m,
                                          const reply_settings_t& s) {
    if (s.reply_to_hdr->empty()) return sender_t{from_line_sender(m, s.debug), source_t::from_line};
    for (const std::string& name : header_names(*s.reply_to_hdr)) {
        if (name == "from_") return sender_t{from_line_sender(m, s.debug), source_t::from_line};
        if (auto v = m.header(name)) return sender_t{*v, source_t::header};
    }
    print("Warning: message contains no `reply_to_hdr' headers.\n");
    return std::nullopt;
}

sender_t find_sender(const reply_message_t& m, const reply_settings_t& s) {
    if (s.reply_to_hdr)
        if (auto found = from_reply_to_hdr(m, s)) return *found;
    for (const char* name : {"reply-to", "from", "return-path"})
        if (auto v = m.header(name))
            return {*v, std::string_view(name) == "return-path" ? source_t::return_path
                                                                 : source_t::header};
    return {from_line_sender(m, s.debug), source_t::from_line};
}

std::string first_name(const reply_message_t& m, const char* header) {
    auto v = m.header(header);
    std::string name;
    if (v && !get_name_n_addr(*v, &name, nullptr)) name.clear();
    return name;
}

// A bare sender from the envelope gets the name its headers give.
std::string name_from_headers(const reply_message_t& m, source_t source) {
    std::string name;
    if (source == source_t::from_line) name = first_name(m, "resent-from");
    if (name.empty()) name = first_name(m, "from");
    if (name.empty()) name = first_name(m, "sender");
    if (name.empty()) name = m.header("name").value_or("");
    return name;
}

std::string named_address(std::string name, const std::string& address) {
    std::size_t k = name.find_first_of("(<,\"");
    if (k != std::string::npos && (name[k] == ',' || name[k] == '<')) name = "\"" + name + "\"";
    return name + " <" + address + ">";
}

std::string sender_text(const reply_message_t& m, const sender_t& sender) {
    std::string_view value = sender.value;
    while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
    std::string name, address;
    if (!get_name_n_addr(value, &name, &address)) name.clear(), address.clear();
    if (!name.empty() || sender.source == source_t::header) return std::string(value);
    // Without an address there is no one to answer, whatever name the headers give.
    if (address.empty()) return {};
    name = name_from_headers(m, sender.source);
    return name.empty() ? address : named_address(name, address);
}

// The reply's addresses so far and the length of their joined text.
struct reply_list_t {
    std::vector<address_t> addresses;
    std::size_t length = 0;
};

// Adds the addresses of text while the joined list stays within REPLY_ROOM: a list is cut
// only between addresses. An address too long even alone keeps its bare address, without
// the name. False when some address did not fit (it and the rest are left out).
bool take_fitting(std::string_view text, reply_list_t* list) {
    for (address_t& a : split_addresses(text)) {
        if (a.text.size() > REPLY_ROOM) {
            a.text = a.address;
            a.name.clear();
        }
        // A name without an address answers no one.
        if (a.text.empty()) continue;
        std::size_t grown = list->length + (list->addresses.empty() ? 0 : 2) + a.text.size();
        if (grown > REPLY_ROOM) return false;
        list->length = grown;
        list->addresses.push_back(std::move(a));
    }
    return true;
}

bool append_recipients(const reply_message_t& m, reply_list_t* list) {
    for (const char* name : {"resent-to", "to", "apparently-to", "resent-from"}) {
        auto v = m.header(name);
        if (v && !take_fitting(*v, list)) return false;
    }
    return true;
}

bool is_file_recipient(std::string_view a) {
    if (a.empty()) return false;
    char c = a[0];
    if (c == '+' || c == '~' || c == '|' || c == '/' || c == '\\') return true;
    return a.size() >= 3 && a[1] == ':' && (a[2] == '/' || a[2] == '\\');
}

std::vector<address_t> without_files(std::vector<address_t> all) {
    std::vector<address_t> kept;
    for (address_t& a : all)
        if (!is_file_recipient(a.address)) kept.push_back(std::move(a));
    return kept;
}

bool only_separators(std::string_view s) {
    for (char c : s)
        if (c != ',' && !is_blank(c)) return false;
    return true;
}

}  // namespace

std::string reply_to(const reply_message_t& message, bool all, const reply_settings_t& settings,
                     bool* cut) {
    reply_list_t list;
    bool whole = take_fitting(sender_text(message, find_sender(message, settings)), &list);
    if (whole && all) whole = append_recipients(message, &list);
    if (cut) *cut = !whole;
    std::vector<address_t> addresses = without_files(std::move(list.addresses));
    if (addresses.empty()) return {};
    std::string result = join_addresses(addresses);
    if (settings.metoo) return result;
    const address_t first = addresses.front();
    take_me_off(&result, settings.me);
    if (!only_separators(result)) return result;
    // A reply to one's own message goes back to oneself.
    return first.name.empty() ? first.address : first.name + " <" + first.address + ">";
}

std::string reply_to(int n, bool all, bool* cut) {
    reply_message_t message;
    // Whole values: a header cut to a line's length could end inside an address.
    message.header = [n](std::string_view name) { return whole_header_field(n, name); };
    message.from_line = [n] { return msg_get(n, FROM_LINE_MAX); };
    reply_settings_t settings;
    settings.reply_to_hdr = get_var("reply_to_hdr");
    settings.metoo = is_set("metoo");
    settings.me = own_addresses();
    settings.debug = core_state.debug;
    return reply_to(message, all, settings, cut);
}

std::optional<std::string> cc_to(int n) {
    auto cc = whole_header_field(n, "cc");
    if (!cc) return std::nullopt;
    // Names as the reader saw them; sending encodes them again.
    std::string list = join_addresses(without_files(split_addresses(shown_address_list(*cc))));
    if (!is_set("metoo")) take_me_off(&list);
    return list;
}

std::optional<std::string> subject_to(int n) {
    auto subject = header_field(n, "subject");
    if (!subject) return std::nullopt;
    // The reply takes the subject as the reader saw it; sending encodes it again.
    *subject = shown_header_text(n, std::move(*subject));
    bool re = subject->size() >= 3 && lower((*subject)[0]) == 'r' &&
              lower((*subject)[1]) == 'e' && (*subject)[2] == ':';
    return re ? *subject : "Re: " + *subject;
}

}  // namespace pelm
