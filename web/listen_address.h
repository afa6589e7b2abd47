#pragma once
// The --listen argument: ADDRESS:PORT, the address an IPv4 one, a host name or an IPv6 one in
// brackets. Port 0 takes any free port (the server says which).

#include <optional>
#include <string>
#include <string_view>

namespace klio::web {

struct ListenAddress {
    std::string host;
    int port = 0;
};

std::optional<ListenAddress> parseListenAddress(std::string_view text);

}  // namespace klio::web
