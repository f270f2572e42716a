// The UUCP bang form of one bare address: the hosts of its route from left to right, then
// the user, joined by "!". Pure: reads no settings and prints nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelm {

// "user@host" gives "host!user"; "user%host@relay" gives "relay!host!user"; a source route
// "@a,@b:user@host" gives "a!b!host!user"; "a!b!user" stays; a local name stays as it is.
// None when the address is malformed: "<" without ">", or a route without ":" or ",".
[[nodiscard]] std::optional<std::string> bang_form(std::string_view address);

}  // namespace pelm
