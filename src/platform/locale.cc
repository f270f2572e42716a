#include "platform/locale.h"

#include <clocale>
#include <langinfo.h>
#include <string_view>

namespace pelm::platform {

std::string locale_charset_init() {
    const char* name = std::setlocale(LC_CTYPE, "");
    if (!name) return "";
    std::string_view n = name;
    if (n == "C" || n == "POSIX") return "";
    const char* codeset = nl_langinfo(CODESET);
    return codeset ? codeset : "";
}

}  // namespace pelm::platform
