// Arbitrary bytes as an address list, as a reply would take it from a stranger's headers:
// every routine that parses or rewrites lists takes it without crashing, and what goes to
// the transport never holds an empty argument.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "send/route.h"
#include "text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first half is To, the rest Cc, so repeats across the two lists are reached too.
    std::string to(text.substr(0, size / 2));
    std::string cc(text.substr(size / 2));

    std::string fixed(text);
    pelm::fix_up_addr(&fixed);
    std::string stripped(text);
    (void)pelm::strip_to_addresses(&stripped);
    if (auto args = pelm::bare_addresses(text))
        for (const std::string& a : *args)
            if (a.empty()) std::abort();
    std::string wrapped(text);
    pelm::wrap_addr_list(&wrapped, 72);
    std::string to2 = to, cc2 = cc;
    pelm::rm_redundant_addrs(&to2, &cc2);

    const std::vector<std::string> alternates = {"resu", "*"};
    const std::vector<std::string> hosts = {"here"};
    std::string mine(text);
    pelm::take_me_off(&mine, {"user", alternates, hosts});

    pelm::route_settings_t settings{hosts, hosts, std::string("domain")};
    std::string routed(text);
    pelm::reroute_list(&routed, 512, "gate", settings);
    std::string to3 = to, cc3 = cc;
    pelm::route_addresses(&to3, &cc3, std::string(), settings);

    std::string out;
    (void)pelm::from_line_to_address(text, &out);
    (void)pelm::bang_form(text);
    return 0;
}
