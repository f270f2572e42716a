/*
 * Wraps the C library's clock calls, returning broken-down times by value so that no later call
 * overwrites them.
 */
#include "platform/clock.h"

#include <time.h>

namespace pelm::platform {

std::time_t now() { return std::time(nullptr); }

std::tm local_time(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::tm gm_time(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

std::string zone_name(bool daylight) {
    // tzset fills tzname from the zone settings, so it must come first.
    tzset();
    const char* name = tzname[daylight ? 1 : 0];
    return name ? std::string(name) : std::string();
}

long zone_offset(std::time_t t) { return local_time(t).tm_gmtoff; }

}  // namespace pelm::platform
