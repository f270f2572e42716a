#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/text.h"

namespace pelm {
namespace {

TEST(BangForm, Table) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> rows = {
        // Local names and bang paths stay as they are.
        {"", ""},
        {"joe", "joe"},
        {"a!b!joe", "a!b!joe"},
        // The host of the last "@" comes first; "%" routes like "@" when there is none.
        {"joe@host", "host!joe"},
        {"joe%host@relay", "relay!host!joe"},
        {"joe%inner%host", "host!inner!joe"},
        {"a!joe@host", "host!a!joe"},
        // Angle brackets are dropped, and must close.
        {"<joe@host>", "host!joe"},
        {"<joe@host> trailing", "host!joe"},
        {"<>", ""},
        {"<joe@host", std::nullopt},
        // Source routes: every hop in order, then the final host and the user.
        {"@r1,@r2:joe@host", "r1!r2!host!joe"},
        {"@r1:joe", "r1!joe"},
        {"<@r1:joe@host>", "r1!host!joe"},
        {"@r1", std::nullopt},
        {"@r1,@r2", std::nullopt},
    };
    for (const auto& [address, expected] : rows) EXPECT_EQ(bang_form(address), expected) << address;
}

}  // namespace
}  // namespace pelm
