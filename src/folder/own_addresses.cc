#include "folder/own_addresses.h"

#include "base/base.h"
#include "settings/settings.h"

namespace pelm {

own_addresses_t own_addresses() {
    return {core_state.login_name, settings_state.alternates_list, settings_state.own_hosts};
}

void take_me_off(std::string* list) { take_me_off(list, own_addresses()); }

}  // namespace pelm
