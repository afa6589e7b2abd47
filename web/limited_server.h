#pragma once
// The HTTP library's server with our own handling of each accepted connection: its place in the
// count of its address's open connections, a deadline for each request, and the pauses between
// requests bounded as before. Plain HTTP, or HTTPS with a certificate and key.

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

#include "web/connection_limits.h"

namespace klio::web {

struct ConnectionPolicy {
    ConnectionLimits limits;
    // One line for the server's log, without the program's name.
    std::function<void(const std::string&)> log;
    // Each answered request with its client's address, which the request itself lacks when its
    // head could not be read. Not for a request cut off at its deadline: that has a line of its
    // own.
    std::function<void(const std::string& address, const httplib::Request&,
                       const httplib::Response&)>
        requestLog;
};

// HTTPS when `tlsCert` is given, else plain HTTP.
std::unique_ptr<httplib::Server> makeLimitedServer(const ConnectionPolicy& policy,
                                                   const std::string& tlsCert,
                                                   const std::string& tlsKey);

}  // namespace klio::web
