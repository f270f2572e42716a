#include "send/route.h"

#include <algorithm>
#include <vector>

#include "base/base.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr std::size_t ROUTE_ROOM = 512;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_host(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

bool is_one_of(std::string_view host, std::span<const std::string> hosts) {
    return std::any_of(hosts.begin(), hosts.end(),
                       [host](const std::string& h) { return same_host(h, host); });
}

bool is_uucp_host(std::string_view host) {
    constexpr std::string_view mark = ".uucp";
    for (std::size_t i = 0; i + mark.size() <= host.size(); ++i)
        if (same_host(host.substr(i, mark.size()), mark)) return true;
    return false;
}

std::vector<std::string_view> hosts_of(std::string_view hosts) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        std::size_t bang = hosts.find('!', start);
        out.push_back(hosts.substr(start, bang - start));
        if (bang == std::string_view::npos) return out;
        start = bang + 1;
    }
}

// The bang path shortened: walking from the user towards us, the walk ends at one of our
// own hosts (dropped), at a known host or a ".uucp" host (kept, and nothing left of it is
// needed), and a host met twice cuts out the loop between.
std::string shortened(std::string_view path, const route_settings_t& s) {
    std::size_t last = path.rfind('!');
    std::vector<std::string_view> hosts = hosts_of(path.substr(0, last));
    std::vector<std::string_view> collected;  // from the user's end
    bool via_domain = false;
    for (std::size_t i = hosts.size(); i-- > 0;) {
        std::string_view host = hosts[i];
        if (host.empty()) continue;
        if (is_one_of(host, s.own_hosts)) break;
        auto loop = std::find_if(collected.begin(), collected.end(),
                                 [host](std::string_view h) { return same_host(h, host); });
        collected.erase(loop, collected.end());
        collected.push_back(host);
        via_domain = s.domain_route && is_uucp_host(host);
        if (via_domain || is_one_of(host, s.known_hosts)) break;
    }
    std::string out;
    if (via_domain && !s.domain_route->empty()) out = *s.domain_route + "!";
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        out += *it;
        out += '!';
    }
    out += path.substr(last + 1);
    return out;
}

std::string rerouted(const address_t& a, std::string_view route, const route_settings_t& s) {
    std::optional<std::string> bang = bang_form(a.address);
    if (!bang) return a.text;
    std::string path = route.empty() ? *bang : std::string(route) + "!" + *bang;
    if (path.find('!') == std::string::npos) return a.text;
    std::string out = shortened(path, s);
    // Compared with the address's own path, not the routed one, so that a route asked
    // for is never dropped as "unchanged".
    if (out == *bang) return a.text;
    if (!a.name.empty()) out += " (" + a.name + ")";
    return out;
}

std::string_view without_separators(std::string_view s) {
    while (!s.empty() && std::string_view(", \t\r\n").find(s.back()) != std::string_view::npos)
        s.remove_suffix(1);
    return s;
}

// Builds the rerouted list within size characters, naming what did not fit.
class route_writer_t {
public:
    explicit route_writer_t(std::size_t size) : size_(size) {}

    // Adds one entry; false once the list is full (the entry and rest reported lost).
    bool add(const std::string& entry, std::string_view rest) {
        std::size_t grown = out_.size() + (out_.empty() ? 0 : 2) + entry.size();
        if (grown > size_) {
            print("Warning: address list truncated!\n");
            print("Lost addresses: " + entry + std::string(rest) + "\n");
            return false;
        }
        if (!out_.empty()) out_ += ", ";
        out_ += entry;
        return true;
    }

    std::string result() const { return std::string(without_separators(out_)); }

private:
    std::size_t size_;
    std::string out_;
};

// The route to the first recipient's host: the first address's path without its user.
std::string route_to_host(const std::string& first) {
    std::string address;
    if (!get_name_n_addr(first, nullptr, &address)) return {};
    std::string bang = bang_form(address).value_or("");
    std::size_t last = bang.rfind('!');
    return last == std::string::npos ? std::string() : bang.substr(0, last);
}

// route_addresses for an empty route: the rest follows the path to the first recipient.
void route_after_first(std::string* to, std::string* cc, const route_settings_t& s) {
    to->erase(0, std::min(to->find_first_not_of(", \t\r\n"), to->size()));
    std::optional<std::size_t> end = get_name_n_addr(*to, nullptr, nullptr);
    if (!end) {
        reroute_list(cc, ROUTE_ROOM, "", s);
        return;
    }
    std::string first = std::string(without_separators(std::string_view(*to).substr(0, *end)));
    std::string rest = to->substr(*end);
    rest.erase(0, std::min(rest.find_first_not_of(", \t\r\n"), rest.size()));
    reroute_list(&first, ROUTE_ROOM, "", s);
    if (rest.empty() && cc->empty()) {
        *to = std::move(first);
        return;
    }
    std::string route = route_to_host(first);
    if (!rest.empty()) {
        std::size_t used = first.size() + 2;
        reroute_list(&rest, used < ROUTE_ROOM ? ROUTE_ROOM - used : 0, route, s);
    }
    reroute_list(cc, ROUTE_ROOM, route, s);
    *to = rest.empty() ? first : first + ", " + rest;
}

}  // namespace

void reroute_list(std::string* list, std::size_t size, std::string_view route,
                  const route_settings_t& settings) {
    std::string_view text = *list;
    route_writer_t writer(size);
    std::size_t pos = 0;
    for (;;) {
        pos = std::min(text.find_first_not_of(", \t\r\n", pos), text.size());
        if (pos == text.size()) break;
        std::string_view from_here = text.substr(pos);
        address_t a;
        std::optional<std::size_t> used = get_name_n_addr(from_here, &a.name, &a.address);
        // A malformed address (reported) and what follows stay as written.
        std::size_t end = used ? pos + std::max<std::size_t>(*used, 1) : text.size();
        a.text = without_separators(text.substr(pos, end - pos));
        std::string entry = used ? rerouted(a, route, settings) : a.text;
        if (!writer.add(entry, text.substr(end))) break;
        pos = end;
    }
    *list = writer.result();
}

void reroute_list(std::string* list, std::size_t size, std::string_view route) {
    reroute_list(list, size, route, route_settings());
}

void route_addresses(std::string* to, std::string* cc, const std::optional<std::string>& route,
                     const route_settings_t& settings) {
    if (!route) return;
    if (route->empty()) {
        route_after_first(to, cc, settings);
        return;
    }
    reroute_list(to, ROUTE_ROOM, *route, settings);
    reroute_list(cc, ROUTE_ROOM, *route, settings);
}

void route_addresses(std::string* to, std::string* cc, const std::optional<std::string>& route) {
    route_addresses(to, cc, route, route_settings());
}

route_settings_t route_settings() {
    return {settings_state.own_hosts, settings_state.known_hosts, get_var("domain_route")};
}

}  // namespace pelm
