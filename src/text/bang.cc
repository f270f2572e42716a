#include "text/bang.h"

namespace pelm {
namespace {

// host "!" and the bang form of what the host serves; none passes through.
std::optional<std::string> hop(std::string_view host, std::string_view rest) {
    auto tail = bang_form(rest);
    if (!tail) return std::nullopt;
    std::string out(host);
    out += '!';
    out += *tail;
    return out;
}

}  // namespace

std::optional<std::string> bang_form(std::string_view address) {
    if (address.empty()) return std::string();
    if (address.front() == '<') {
        std::size_t close = address.find('>');
        if (close == std::string_view::npos) return std::nullopt;
        address = address.substr(1, close - 1);
        if (address.empty()) return std::string();
    }
    if (address.front() == '@') {
        std::size_t end = address.find_first_of(",:");
        if (end == std::string_view::npos) return std::nullopt;
        return hop(address.substr(1, end - 1), address.substr(end + 1));
    }
    std::size_t at = address.rfind('@');
    if (at != std::string_view::npos && at > 0)
        return hop(address.substr(at + 1), address.substr(0, at));
    std::size_t bang = address.find('!');
    if (bang != std::string_view::npos)
        return hop(address.substr(0, bang), address.substr(bang + 1));
    // The last "%" routes like an "@": user%host is host!user.
    std::size_t pct = address.rfind('%');
    if (pct != std::string_view::npos)
        return hop(address.substr(pct + 1), address.substr(0, pct));
    return std::string(address);
}

}  // namespace pelm
