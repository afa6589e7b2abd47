/*
 * Replaces the HTTP library's per-connection handling with a gate. The gate counts each address's
 * open connections, refuses the surplus with a 503, and gives every request a deadline, answering
 * a late one with a 408. LimitedServer overrides the library's connection hook, wraps the socket
 * in a plain or TLS stream, and passes it to ConnectionGate::serve with a handshake, a keep-alive
 * budget and the library's request processing. While serve runs, a thread-local pointer names the
 * stream for the library's logger.
 */
#include "web/limited_server.h"

#include <cstdio>
#include <type_traits>
#include <utility>

#include "web/connection_stream.h"

namespace klio::web {
namespace {

using std::chrono::milliseconds;

// A refused or late client gets this long to finish its handshake and to take our answer.
constexpr milliseconds kRefusalTime{1000};

// The head lacks its closing blank line. answer() appends Content-Length and that line.
constexpr const char* kTooManyConnections =
    "HTTP/1.1 503 Service Unavailable\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Retry-After: 5\r\n"
    "Connection: close\r\n";
constexpr const char* kTooManyConnectionsText =
    "Слишком много соединений с этого адреса. Попробуйте чуть позже.\n";

constexpr const char* kTooSlow =
    "HTTP/1.1 408 Request Timeout\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Connection: close\r\n";
constexpr const char* kTooSlowText =
    "Запрос не пришёл целиком за отведённое время. Ничего не изменилось.\n";

// Content-Length counts bytes, so each two-byte Cyrillic letter of the text counts twice.
std::string answer(const char* head, const std::string& text) {
    return std::string(head) + "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
}

// "15" or "1,5": the seconds as the log gives them.
std::string seconds(milliseconds time) {
    // 1000 ms gives "1" and 1500 ms gives "1,5", with snprintf's point swapped for a comma. Other
    // values are rounded to one decimal.
    if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(time.count()) / 1000.0);
    std::string result = text;
    if (const auto dot = result.find('.'); dot != std::string::npos) result[dot] = ',';
    return result;
}

// For example, 5 s and 250000 µs give 5250 ms. Any part below a millisecond is dropped.
milliseconds toMillis(time_t sec, time_t usec) {
    return milliseconds(static_cast<long long>(sec) * 1000 + static_cast<long long>(usec) / 1000);
}

// The connection the calling worker serves, for the library's per-request log call, which is
// made on that worker within the request and is given no connection.
thread_local const ConnectionStream* tServed = nullptr;

// Sets tServed for the length of one serve call and clears it on every return path.
class Serving {
  public:
    explicit Serving(const ConnectionStream& stream) { tServed = &stream; }
    ~Serving() { tServed = nullptr; }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;
};

struct KeepAlive {
    size_t requests;    // at most on one connection
    milliseconds idle;  // between two requests
};

// What every connection goes through, plain or TLS: admission, then its requests one by one,
// each with its deadline.
class ConnectionGate {
  public:
    // count_ is built from policy_ after the move. This works only because policy_ is declared
    // first; reordering the two members would read a moved-from policy.
    explicit ConnectionGate(ConnectionPolicy policy)
        : policy_(std::move(policy)), count_(policy_.limits.perAddress) {}

    milliseconds requestTime() const { return policy_.limits.requestTime; }

    void logRequest(const httplib::Request& req, const httplib::Response& res) const {
        // Returns without logging when there is no request log. It also returns for a request
        // whose stream passed its deadline, since serve logs that case itself.
        if (!policy_.requestLog || (tServed && tServed->expired())) return;
        const std::string address =
            req.remote_addr.empty() && tServed ? tServed->remoteAddress() : req.remote_addr;
        policy_.requestLog(address, req, res);
    }

    template <class Handshake, class Process, class Running>
    bool serve(ConnectionStream& stream, Handshake handshake, KeepAlive keepAlive, Running running,
               Process process) {
        const Serving serving(stream);
        const std::string& address = stream.remoteAddress();
        AddressCount::Ticket ticket = count_.admit(address);
        if (!ticket.admitted()) {
            // A refused client gets the shorter of kRefusalTime and the request time for its
            // handshake and the 503 together.
            stream.startRequest(std::min(kRefusalTime, requestTime()));
            // Logged only when the ticket reports a first refusal, not for every refused
            // connection.
            if (ticket.firstRefusal())
                log(address +
                    " соединение отклонено (503): с этого адреса уже открыто "
                    "соединений: " +
                    std::to_string(count_.perAddress()));
            // The 503 is sent only after a completed handshake. For plain HTTP the handshake
            // callback always returns true.
            if (handshake()) stream.sendAll(answer(kTooManyConnections, kTooManyConnectionsText));
            stream.closeAfterAnswer(kRefusalTime);
            return false;
        }
        // Started before the handshake, so a TLS handshake also falls under the request deadline.
        stream.startRequest();
        if (!handshake()) return false;
        bool ok = false;
        // Serves at most keepAlive.requests requests. Each request waits at most the idle time and
        // gets a fresh deadline of its own.
        for (size_t left = keepAlive.requests; left > 0; --left) {
            if (!stream.awaitRequest(keepAlive.idle, running)) break;
            stream.startRequest();
            bool closed = false;
            // On the last allowed request, the library is asked to close after answering it.
            ok = process(stream, left == 1, closed);
            // A request cut off at its deadline ends the connection with a 408, whatever process
            // returned.
            if (stream.expired()) {
                log(address + " запрос не пришёл целиком за " + seconds(requestTime()) +
                    " с, соединение закрыто (408)");
                stream.sendAll(answer(kTooSlow, kTooSlowText));
                stream.closeAfterAnswer(kRefusalTime);
                return false;
            }
            if (!ok || closed) break;
        }
        // Called only when the last request processed succeeded.
        if (ok) stream.endSession();
        return ok;
    }

  private:
    void log(const std::string& line) const {
        if (policy_.log) policy_.log(line);
    }

    const ConnectionPolicy policy_;
    AddressCount count_;
};

// The library's server, or its TLS server, with each connection served by the gate. The
// library's own handling of a connection is private; overriding it is what the library allows.
template <class Base>
class LimitedServer final : public Base {
  public:
    template <class... Args>
    explicit LimitedServer(const ConnectionPolicy& policy, Args&&... args)
        : Base(std::forward<Args>(args)...), gate_(policy) {
        Base::set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            gate_.logRequest(req, res);
        });
    }

  private:
    bool process_and_close_socket(socket_t sock) override {
        const StreamTimeouts timeouts{toMillis(this->read_timeout_sec_, this->read_timeout_usec_),
                                      toMillis(this->write_timeout_sec_, this->write_timeout_usec_),
                                      gate_.requestTime()};
        // A count of 0 still serves one request; otherwise the loop in serve would not run at all.
        const KeepAlive keepAlive{std::max<size_t>(1, this->keep_alive_max_count_),
                                  milliseconds(this->keep_alive_timeout_sec_ * 1000)};
        // Passed to awaitRequest so that a wait between requests can notice the listening socket
        // has been closed.
        const auto running = [this] { return this->svr_sock_ != INVALID_SOCKET; };
        if constexpr (std::is_base_of_v<httplib::SSLServer, Base>) {
            TlsStream stream(sock, timeouts, this->ssl_context());
            return gate_.serve(
                stream, [&] { return stream.handshake(); }, keepAlive, running,
                [&](httplib::Stream& s, bool close, bool& closed) {
                    return this->process_request(s, close, closed, [&](httplib::Request& req) {
                        // Gives each TLS request the stream's session before the library handles
                        // it.
                        req.ssl = stream.session();
                    });
                });
        } else {
            PlainStream stream(sock, timeouts);
            return gate_.serve(
                stream, [] { return true; }, keepAlive, running,
                [&](httplib::Stream& s, bool close, bool& closed) {
                    return this->process_request(s, close, closed, nullptr);
                });
        }
    }

    ConnectionGate gate_;
};

}  // namespace

std::unique_ptr<httplib::Server> makeLimitedServer(const ConnectionPolicy& policy,
                                                   const std::string& tlsCert,
                                                   const std::string& tlsKey) {
    // An empty certificate path selects plain HTTP. Otherwise both paths go to the TLS server.
    if (tlsCert.empty()) return std::make_unique<LimitedServer<httplib::Server>>(policy);
    return std::make_unique<LimitedServer<httplib::SSLServer>>(policy, tlsCert.c_str(),
                                                               tlsKey.c_str());
}

}  // namespace klio::web
