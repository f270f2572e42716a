// Routing of reply addresses: every address rewritten as a bang path through an optional
// route, shortened where the path passes one of the user's hosts, a known host, a loop or
// (with domain_route) a ".uucp" host. The core is pure: the hosts come in as arguments;
// the forms without them read the current settings.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelm {

// The settings that routing obeys.
struct route_settings_t {
    std::span<const std::string> own_hosts;    // the hostname words
    std::span<const std::string> known_hosts;  // the known_hosts words
    std::optional<std::string> domain_route;   // variable domain_route, none when unset
};

// Rewrites every address of the list as route (when not empty), "!" and its bang form,
// shortened; an address whose path does not change keeps its text, a rewritten one gets
// " (name)" with its personal name. The result holds at most size characters: past that
// it prints "Warning: address list truncated!\n" and "Lost addresses: %s%s\n" with what
// was left out, and ends at the last whole address. A malformed address (its warning
// printed) and what follows it are kept as they were.
void reroute_list(std::string* list, std::size_t size, std::string_view route,
                  const route_settings_t& settings);
void reroute_list(std::string* list, std::size_t size, std::string_view route);

// Routes a reply's lists. No route: nothing happens. A route: both lists through it. An
// empty route: the first address of to alone, then the rest of to and all of cc through
// the path to that first recipient's host.
void route_addresses(std::string* to, std::string* cc, const std::optional<std::string>& route,
                     const route_settings_t& settings);
void route_addresses(std::string* to, std::string* cc, const std::optional<std::string>& route);

// The routing settings as the current variables give them. The views stay valid until
// hostname or known_hosts change.
route_settings_t route_settings();

}  // namespace pelm
