#include "settings/mail_alias.h"

#include <cstddef>
#include <vector>

#include "base/base.h"
#include "settings/settings.h"
#include "text/text.h"

namespace pelm {
namespace {

constexpr int ALIAS_DEPTH_LIMIT = 29;
constexpr std::size_t EXPANSION_LIMIT = 512;

struct expansion_t {
    const alias_lookup_t& lookup;
    std::string out;  // addresses so far, each followed by ", "
    int depth = 0;    // nested alias values being expanded
};

bool expand_list(std::string_view list, bool top, expansion_t& x) {
    if (list.empty()) return false;
    if (x.depth >= ALIAS_DEPTH_LIMIT) {
        print("alias references too many addresses!\n");
        return false;
    }
    ++x.depth;
    std::size_t rest = 0;
    std::vector<address_t> addresses = split_addresses(list, &rest);
    // Expanding only the addresses before a malformed one would quietly lose the others.
    if (rest != list.size()) return false;
    for (const address_t& a : addresses) {
        // Inside an alias value an address is looked up as written, names included.
        std::optional<std::string> value = x.lookup(top ? a.address : a.text);
        if (value && !value->empty()) {
            if (!expand_list(*value, false, x)) return false;
            continue;
        }
        if (x.out.size() + a.text.size() + 2 > EXPANSION_LIMIT) {
            print("address length too long.\n");
            return false;
        }
        x.out += a.text;
        x.out += ", ";
    }
    --x.depth;
    return true;
}

}  // namespace

std::optional<std::string> alias_to_address(std::string_view list, const alias_lookup_t& lookup) {
    if (!lookup) {
        // The same room as an expansion's, its last ", " counted, so that a list is
        // refused alike with or without aliases.
        if (list.size() + 2 > EXPANSION_LIMIT) {
            print("address length too long.\n");
            return std::nullopt;
        }
        return std::string(list);
    }
    expansion_t x{lookup, {}, 0};
    if (!expand_list(list, true, x)) return std::nullopt;
    if (x.out.size() >= 2) x.out.resize(x.out.size() - 2);
    return x.out;
}

std::optional<std::string> alias_to_address(std::string_view list) {
    if (settings_state.alias_list.empty()) return alias_to_address(list, alias_lookup_t{});
    return alias_to_address(list, [](std::string_view name) {
        return var_lookup(settings_state.alias_list, name);
    });
}

}  // namespace pelm
