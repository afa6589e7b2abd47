/*
 * Wraps one accepted socket, made non-blocking, so that every wait is a poll bounded by a time of
 * its own. The subclasses' receive and transmit either move bytes or name the readiness (Want) to
 * poll for, and read and writeSome loop between them and waitFor. read serves requests from a
 * 4096-byte buffer and refills it only when empty. startRequest sets the deadline that read and
 * TlsStream::handshake keep. Once a read finds that deadline passed, expired_ stays set and read,
 * write, is_readable and is_writable fail. PlainStream uses recv and send, and TlsStream runs an
 * SSL object over the same descriptor.
 */
#include "web/connection_stream.h"

#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace klio::web {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// While waiting for the next request the server's stop is looked at this often.
constexpr milliseconds kStopCheck{100};

// If getnameinfo fails, ip and port keep their earlier values, so remotePort_ stays -1.
void describe(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    // NI_NUMERICSERV: the service is the port's digits.
    std::from_chars(service, service + std::strlen(service), port);
}

// Returns 0 for a passed deadline, so poll only checks readiness. The result is capped at one hour
// to fit poll's int. For example, 1.2 ms left gives 2.
int pollMillis(ConnectionStream::SteadyTime until) {
    const auto left = until - steady_clock::now();
    if (left <= steady_clock::duration::zero()) return 0;
    // Rounded up, so that a wait that ends early is not taken for the deadline.
    const auto ms = std::chrono::ceil<milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 60 * 60 * 1000));
}

}  // namespace

ConnectionStream::ConnectionStream(int fd, StreamTimeouts timeouts) : fd_(fd), timeouts_(timeouts) {
    // Every wait is a poll of ours; no call may block on the socket by itself.
    const int flags = fcntl(fd_, F_GETFL, 0);
    // A failure here is ignored; the recv and send calls below pass MSG_DONTWAIT as well.
    if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // The peer's address is read once here; get_remote_ip_and_port returns this copy.
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        describe(address, length, remoteIp_, remotePort_);
}

ConnectionStream::~ConnectionStream() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
}

bool ConnectionStream::waitFor(Want want, SteadyTime until) const {
    pollfd entry{fd_, static_cast<short>(want == Want::Write ? POLLOUT : POLLIN), 0};
    for (;;) {
        // pollMillis is recomputed on each pass, so a wait interrupted by EINTR resumes with only
        // the time left.
        const int ready = ::poll(&entry, 1, pollMillis(until));
        if (ready > 0) return true;  // an error or hang-up too: the next call reports it
        if (ready == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool ConnectionStream::is_readable() const {
    // Buffered or TLS-held bytes count as readable without a poll, because poll only sees the
    // socket.
    if (begin_ < end_ || holdsBytes()) return true;
    if (expired_) return false;
    return waitFor(Want::Read, std::min(deadline_, steady_clock::now() + timeouts_.read));
}

bool ConnectionStream::is_writable() const {
    return !expired_ && waitFor(Want::Write, steady_clock::now() + timeouts_.write);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (begin_ == end_) {
        for (;;) {
            if (expired_) return -1;
            const auto now = steady_clock::now();
            // The deadline is checked before every receive attempt, so a client that trickles
            // bytes is cut off once the whole request's time is used up.
            if (now >= deadline_) {
                expired_ = true;
                return -1;
            }
            const Io io = receive(buffer_.data(), buffer_.size());
            if (io.bytes > 0) {
                begin_ = 0;
                end_ = static_cast<size_t>(io.bytes);
                break;
            }
            // A bytes value of 0 (the peer closed) or an error without a Want is passed straight
            // to the caller.
            if (io.want == Want::Nothing) return io.bytes;
            if (!waitFor(io.want, std::min(deadline_, now + timeouts_.read))) {
                // Only the request's deadline latches expired_. A read timeout that ends first
                // returns -1 and leaves the stream usable.
                if (steady_clock::now() >= deadline_) expired_ = true;
                return -1;
            }
        }
    }
    // With 100 bytes buffered and size 60, this returns 60 and leaves begin_ at 60. The next read
    // returns the other 40 without touching the socket.
    const size_t taken = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_.data() + begin_, taken);
    begin_ += taken;
    return static_cast<ssize_t>(taken);
}

ssize_t ConnectionStream::writeSome(const char* ptr, size_t size) {
    // The write timeout counts from this call's start, not per wait. The request deadline is not
    // consulted here, so sendAll can still answer after expiry.
    const auto until = steady_clock::now() + timeouts_.write;
    for (;;) {
        const Io io = transmit(ptr, size);
        if (io.bytes > 0) return io.bytes;
        if (io.want == Want::Nothing || !waitFor(io.want, until)) return -1;
    }
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (expired_) return -1;
    return writeSome(ptr, size);
}

bool ConnectionStream::sendAll(std::string_view bytes) {
    // Partial writes are repeated until all bytes are out. Each writeSome gets a fresh write
    // timeout.
    while (!bytes.empty()) {
        const ssize_t sent = writeSome(bytes.data(), bytes.size());
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    ip = remoteIp_;
    port = remotePort_;
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        describe(address, length, ip, port);
}

bool ConnectionStream::awaitRequest(milliseconds idle, const std::function<bool()>& running) {
    // A pipelined request already in the buffer counts as begun.
    if (begin_ < end_ || holdsBytes()) return true;
    const auto until = steady_clock::now() + idle;
    while (running()) {
        const auto now = steady_clock::now();
        if (now >= until) return false;
        // Waits in slices of at most kStopCheck so that running is asked between them. For
        // example, an idle of 250 ms is waited as 100, 100 and 50.
        if (waitFor(Want::Read, std::min(until, now + kStopCheck))) return true;
    }
    return false;
}

void ConnectionStream::startRequest(std::optional<milliseconds> within) {
    // The deadline is SteadyTime::max until the first call. handshake waits against it, so this
    // call also bounds the TLS handshake.
    deadline_ = steady_clock::now() + within.value_or(timeouts_.request);
}

void ConnectionStream::closeAfterAnswer(milliseconds linger) {
    // The close notify goes out before the write half is shut, since nothing can be sent after.
    endSession();
    ::shutdown(fd_, SHUT_WR);
    const auto until = steady_clock::now() + linger;
    std::array<char, 1024> scratch;
    // Client bytes are read and discarded until end of stream, a real error, or the end of linger.
    while (waitFor(Want::Read, until)) {
        const ssize_t got = ::recv(fd_, scratch.data(), scratch.size(), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
}

ConnectionStream::Io PlainStream::receive(char* ptr, size_t size) {
    for (;;) {
        const ssize_t got = ::recv(fd_, ptr, size, MSG_DONTWAIT);
        if (got >= 0) return {got};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {-1, Want::Read};
        return {-1};
    }
}

ConnectionStream::Io PlainStream::transmit(const char* ptr, size_t size) {
    for (;;) {
        const ssize_t sent = ::send(fd_, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0) return {sent};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {-1, Want::Write};
        return {-1};
    }
}

TlsStream::TlsStream(int fd, StreamTimeouts timeouts, SSL_CTX* context)
    : ConnectionStream(fd, timeouts), ssl_(context ? SSL_new(context) : nullptr) {
    if (ssl_ && SSL_set_fd(ssl_.get(), fd_) != 1) ssl_.reset();
}

TlsStream::~TlsStream() = default;

ConnectionStream::Io TlsStream::outcome(int result) {
    if (result > 0) return {result};
    // SSL_ERROR_ZERO_RETURN is the peer's close notify, reported as 0 like a plain end of stream.
    switch (SSL_get_error(ssl_.get(), result)) {
        case SSL_ERROR_WANT_READ:
            return {-1, Want::Read};
        case SSL_ERROR_WANT_WRITE:
            return {-1, Want::Write};
        case SSL_ERROR_ZERO_RETURN:
            return {0};
        default:
            return {-1};
    }
}

bool TlsStream::handshake() {
    if (!ssl_) return false;
    for (;;) {
        // SSL_get_error also looks at the thread's error queue, so stale entries are cleared
        // before each call.
        ERR_clear_error();
        const int result = SSL_accept(ssl_.get());
        // established_ is set only after a completed handshake; holdsBytes and endSession depend
        // on it.
        if (result == 1) return established_ = true;
        const Io io = outcome(result);
        if (io.want == Want::Nothing || !waitFor(io.want, deadline())) return false;
    }
}

ConnectionStream::Io TlsStream::receive(char* ptr, size_t size) {
    ERR_clear_error();
    // The length is capped at 1 MiB so that it fits SSL_read's int.
    return outcome(SSL_read(ssl_.get(), ptr, static_cast<int>(std::min<size_t>(size, 1 << 20))));
}

ConnectionStream::Io TlsStream::transmit(const char* ptr, size_t size) {
    ERR_clear_error();
    return outcome(SSL_write(ssl_.get(), ptr, static_cast<int>(std::min<size_t>(size, 1 << 20))));
}

bool TlsStream::holdsBytes() const {
    // SSL_pending counts decrypted bytes OpenSSL holds that poll on the socket cannot see.
    return established_ && SSL_pending(ssl_.get()) > 0;
}

void TlsStream::endSession() {
    // One close notify, not waited on: the client's answer to it does not matter.
    if (established_) {
        ERR_clear_error();
        SSL_shutdown(ssl_.get());
    }
}

}  // namespace klio::web
