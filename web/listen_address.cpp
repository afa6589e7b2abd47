/*
 * Splits ADDRESS:PORT at its last colon and strips the brackets from an IPv6 host. It then checks
 * the port's digits and range, and the host's characters.
 */
#include "web/listen_address.h"

namespace klio::web {

std::optional<ListenAddress> parseListenAddress(std::string_view text) {
    // Splits at the last colon, so "[::1]:8080" gives host "::1" and port 8080. A colon at
    // position 0 means an empty host and fails here.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return std::nullopt;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    // Allowing at most five digits keeps the sum far from int overflow before the 65535 check.
    if (port.empty() || port.size() > 5) return std::nullopt;
    int value = 0;
    for (const char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return std::nullopt;
    for (const char c : host)
        if (c <= ' ' || c == '/' || c == '[' || c == ']') return std::nullopt;
    return ListenAddress{std::string(host), value};
}

}  // namespace klio::web
