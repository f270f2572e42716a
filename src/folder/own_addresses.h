// The user's own addresses as the current settings give them, and take_me_off with them.
// A thin layer over send/address: it reads the settings and holds no state of its own.
#pragma once

#include <string>

#include "text/text.h"

namespace pelm {

// The login name, the alternates and the variable hostname. The views stay valid until
// those settings change.
own_addresses_t own_addresses();

// take_me_off with the user's own addresses from the current settings.
void take_me_off(std::string* list);

}  // namespace pelm
