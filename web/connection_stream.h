#pragma once
// One accepted connection as the HTTP library reads requests from it and writes answers to it,
// plain or over TLS. Every wait is bounded: between bytes by the read and write timeouts, and the
// whole of a request by its own deadline, which the library's per-read timeout cannot give.

#include <httplib.h>
#include <openssl/ssl.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace klio::web {

struct StreamTimeouts {
    std::chrono::milliseconds read{10000};     // between two bytes of a request
    std::chrono::milliseconds write{10000};    // for the client to take the next bytes of an answer
    std::chrono::milliseconds request{15000};  // for a whole request
};

class ConnectionStream : public httplib::Stream {
  public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // Takes `fd` over: it is closed with the stream.
    ConnectionStream(int fd, StreamTimeouts timeouts);
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    bool is_readable() const override;
    bool is_writable() const override;
    // -1 once the request's deadline has passed; the library then ends the request.
    ssize_t read(char* ptr, size_t size) override;
    // -1 once the request's deadline has passed: the answer is ours (answerLate).
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

    const std::string& remoteAddress() const { return remoteIp_; }
    // Whether a request begins within `idle`; `running` is asked a few times a second so that a
    // stopping server does not wait out the pause.
    bool awaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& running);
    // The next request has `within` (timeouts.request when none is given) from now to arrive
    // whole.
    void startRequest(std::optional<std::chrono::milliseconds> within = std::nullopt);
    bool expired() const { return expired_; }
    // Writes all of `bytes` within the write timeout, past the deadline too.
    bool sendAll(std::string_view bytes);
    // The client is told the connection ends, then given up to `linger` to take what was sent
    // before the close, so that bytes it sent and nobody read do not reset the connection before
    // it reads the answer.
    void closeAfterAnswer(std::chrono::milliseconds linger);
    // Ends the transport's own session (TLS's close notify) before the socket is shut.
    virtual void endSession() {}

  protected:
    enum class Want { Nothing, Read, Write };
    struct Io {
        ssize_t bytes;  // > 0: done; 0: the peer closed; < 0: an error, or `want` before retrying
        Want want = Want::Nothing;
    };
    virtual Io receive(char* ptr, size_t size) = 0;
    virtual Io transmit(const char* ptr, size_t size) = 0;
    // Bytes the transport has taken from the socket and not handed out yet.
    virtual bool holdsBytes() const { return false; }
    // Whether the socket is ready for `want` before `until`.
    bool waitFor(Want want, SteadyTime until) const;
    SteadyTime deadline() const { return deadline_; }

    const int fd_;

  private:
    ssize_t writeSome(const char* ptr, size_t size);

    const StreamTimeouts timeouts_;
    std::string remoteIp_;
    int remotePort_ = -1;
    std::array<char, 4096> buffer_{};
    size_t begin_ = 0;
    size_t end_ = 0;
    SteadyTime deadline_ = SteadyTime::max();
    bool expired_ = false;
};

class PlainStream final : public ConnectionStream {
  public:
    using ConnectionStream::ConnectionStream;

  protected:
    Io receive(char* ptr, size_t size) override;
    Io transmit(const char* ptr, size_t size) override;
};

class TlsStream final : public ConnectionStream {
  public:
    TlsStream(int fd, StreamTimeouts timeouts, SSL_CTX* context);
    ~TlsStream() override;

    // The TLS handshake, within the current request's deadline.
    bool handshake();
    const SSL* session() const { return ssl_.get(); }
    void endSession() override;

  protected:
    Io receive(char* ptr, size_t size) override;
    Io transmit(const char* ptr, size_t size) override;
    bool holdsBytes() const override;

  private:
    Io outcome(int result);

    struct Free {
        void operator()(SSL* ssl) const { SSL_free(ssl); }
    };
    std::unique_ptr<SSL, Free> ssl_;
    bool established_ = false;
};

}  // namespace klio::web
