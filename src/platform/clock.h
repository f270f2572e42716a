// Time: the clock and local time with the host's zone (TZ when set, else the system's).
// Host decisions: time(), localtime_r/gmtime_r; zone names are tzname[] after tzset()
// (for example "PST"/"PDT" under TZ=PST8PDT, "UTC" when the host has no zone set up);
// offsets come from tm_gmtoff, so they follow the zone's rules at the given time.
#pragma once

#include <ctime>
#include <string>

namespace pelm::platform {

std::time_t now();
// Local broken-down time of t, with tm_isdst set as the host says.
std::tm local_time(std::time_t t);
std::tm gm_time(std::time_t t);
// The host's zone name for standard or daylight time ("PST", "PDT"); empty when the host
// gives none.
std::string zone_name(bool daylight);
// Seconds east of GMT of the host zone at time t.
long zone_offset(std::time_t t);

}  // namespace pelm::platform
