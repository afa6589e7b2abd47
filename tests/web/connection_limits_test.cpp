// What one client may hold of the server: connections per address and the time to send a
// request, over plain HTTP and over TLS, while other clients are served by the same server.

#include "web/connection_limits.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "tests/web/web_fixture.h"

namespace klio::web::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(AddressCountTest, PlacesPerAddressGivenBackAndOneLoggedRefusalPerRun) {
    AddressCount count(2);
    auto a1 = count.admit("10.0.0.1");
    auto a2 = count.admit("10.0.0.1");
    auto b1 = count.admit("10.0.0.2");
    EXPECT_TRUE(a1.admitted());
    EXPECT_TRUE(a2.admitted());
    EXPECT_TRUE(b1.admitted());
    EXPECT_EQ(count.open("10.0.0.1"), 2u);

    auto refused = count.admit("10.0.0.1");
    EXPECT_FALSE(refused.admitted());
    EXPECT_TRUE(refused.firstRefusal());
    EXPECT_FALSE(count.admit("10.0.0.1").firstRefusal());
    EXPECT_EQ(count.open("10.0.0.1"), 2u);  // a refusal holds no place

    {
        auto moved = std::move(a1);  // the place goes with the ticket, once
    }
    EXPECT_EQ(count.open("10.0.0.1"), 1u);
    auto again = count.admit("10.0.0.1");
    EXPECT_TRUE(again.admitted());
    auto refusedAgain = count.admit("10.0.0.1");
    EXPECT_TRUE(refusedAgain.firstRefusal()) << "a new run of refusals is logged again";

    again = AddressCount::Ticket();
    a2 = AddressCount::Ticket();
    EXPECT_EQ(count.open("10.0.0.1"), 0u);
    EXPECT_EQ(count.open("10.0.0.2"), 1u);
}

// A self-signed certificate and its key as PEM files in `dir`.
void makeCertificate(const std::string& dir) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ASSERT_NE(key, nullptr);
    X509* cert = X509_new();
    ASSERT_NE(cert, nullptr);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    FILE* certFile = std::fopen((dir + "/cert.pem").c_str(), "w");
    FILE* keyFile = std::fopen((dir + "/key.pem").c_str(), "w");
    ASSERT_TRUE(certFile && keyFile);
    EXPECT_EQ(PEM_write_X509(certFile, cert), 1);
    EXPECT_EQ(PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr), 1);
    std::fclose(certFile);
    std::fclose(keyFile);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// A client that sends exactly the bytes it is given, when it is told to: plain, over TLS, or a
// TCP connection that never starts its TLS handshake.
class RawClient {
  public:
    enum class Mode { Plain, Tls, SilentTcp };

    RawClient(int port, Mode mode, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        // Every call of this client is bounded, the TLS handshake too.
        timeval limit{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)
            return;
        connected_ = true;
        if (mode != Mode::Tls) return;
        context_.reset(SSL_CTX_new(TLS_client_method()));
        ssl_.reset(SSL_new(context_.get()));
        SSL_set_fd(ssl_.get(), fd_);
        connected_ = SSL_connect(ssl_.get()) == 1;
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    ~RawClient() {
        ssl_.reset();
        ::close(fd_);
    }

    bool connected() const { return connected_; }

    bool send(std::string_view bytes) {
        const int sent =
            ssl_ ? SSL_write(ssl_.get(), bytes.data(), static_cast<int>(bytes.size()))
                 : static_cast<int>(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        return sent == static_cast<int>(bytes.size());
    }

    // What the server sends within `within`; `closed` tells whether it ended the connection.
    std::string receive(milliseconds within, bool& closed) {
        std::string got;
        closed = false;
        const auto until = steady_clock::now() + within;
        while (steady_clock::now() < until) {
            if (!(ssl_ && SSL_pending(ssl_.get()) > 0)) {
                pollfd entry{fd_, POLLIN, 0};
                const auto left = std::chrono::ceil<milliseconds>(until - steady_clock::now());
                if (::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0)
                    break;
            }
            char buffer[4096];
            const int n = ssl_ ? SSL_read(ssl_.get(), buffer, sizeof buffer)
                               : static_cast<int>(::recv(fd_, buffer, sizeof buffer, 0));
            if (n <= 0) {
                closed = true;
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // One whole answer: its head and as much body as it announces.
    std::string answer(milliseconds within = 5s) {
        std::string got;
        const auto until = steady_clock::now() + within;
        while (steady_clock::now() < until) {
            const auto head = got.find("\r\n\r\n");
            if (head != std::string::npos) {
                std::smatch m;
                const std::string headers = got.substr(0, head);
                const std::size_t length =
                    std::regex_search(headers, m, std::regex("Content-Length: ([0-9]+)"))
                        ? std::stoul(m[1])
                        : 0;
                if (got.size() >= head + 4 + length) return got;
            }
            bool closed = false;
            got += receive(100ms, closed);
            if (closed) return got;
        }
        return got;
    }

  private:
    struct FreeContext {
        void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    };
    struct FreeSsl {
        void operator()(SSL* ssl) const { SSL_free(ssl); }
    };
    int fd_ = -1;
    bool connected_ = false;
    std::unique_ptr<SSL_CTX, FreeContext> context_;
    std::unique_ptr<SSL, FreeSsl> ssl_;
};

constexpr const char* kStyleRequest = "GET /static/style.css HTTP/1.1\r\nHost: klio\r\n\r\n";

// The server over plain HTTP (false) or HTTPS (true), three connections per address, and a
// request time short enough for a test.
class LimitsTest : public WebTest, public ::testing::WithParamInterface<bool> {
  protected:
    static constexpr std::size_t kPerAddress = 3;
    static constexpr milliseconds kRequestTime{1500};

    void configure(ServerOptions& options) override {
        options.workers = 8;
        options.limits.perAddress = kPerAddress;
        options.limits.requestTime = kRequestTime;
        if (!tls()) return;
        makeCertificate(root);
        options.tlsCert = root + "/cert.pem";
        options.tlsKey = root + "/key.pem";
    }
    bool tls() const { return GetParam(); }
    std::unique_ptr<RawClient> client(const char* from = "127.0.0.1") {
        return std::make_unique<RawClient>(
            server->port(), tls() ? RawClient::Mode::Tls : RawClient::Mode::Plain, from);
    }
    // One page as a browser of its own gets it: the status, or 0 when there was no answer.
    int status(const std::string& path = "/") {
        if (!tls()) {
            auto res = browser().get(path);
            return res ? res->status : 0;
        }
        httplib::SSLClient other("127.0.0.1", server->port());
        other.enable_server_certificate_verification(false);
        other.set_connection_timeout(5);
        other.set_read_timeout(5);
        auto res = other.Get(path.c_str());
        return res ? res->status : 0;
    }
    std::size_t logged(const std::string& what) {
        stopServer();
        const std::string text = log->str();
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_P(LimitsTest, ConnectionsOverTheLimitOfOneAddressAreRefusedOthersServed) {
    std::vector<std::unique_ptr<RawClient>> held;
    for (std::size_t i = 0; i < kPerAddress; ++i) {
        held.push_back(client());
        ASSERT_TRUE(held.back()->connected());
        // Answered: the connection holds its place, now idle between requests.
        ASSERT_TRUE(held.back()->send(kStyleRequest));
        ASSERT_TRUE(held.back()->answer().starts_with("HTTP/1.1 200")) << i;
    }

    for (int attempt = 0; attempt < 2; ++attempt) {
        auto extra = client();
        ASSERT_TRUE(extra->connected());
        extra->send(kStyleRequest);
        const std::string refused = extra->answer();
        EXPECT_TRUE(refused.starts_with("HTTP/1.1 503")) << refused;
        EXPECT_NE(refused.find("Слишком много соединений с этого адреса"), std::string::npos);
        bool closed = false;
        extra->receive(2s, closed);
        EXPECT_TRUE(closed) << "a refused connection is closed";
    }
    EXPECT_EQ(status(), 503);

    // The connections already open go on being served, and another address is not held up.
    ASSERT_TRUE(held[0]->send(kStyleRequest));
    EXPECT_TRUE(held[0]->answer().starts_with("HTTP/1.1 200"));
    auto elsewhere = client("127.0.0.2");
    ASSERT_TRUE(elsewhere->connected());
    ASSERT_TRUE(elsewhere->send(kStyleRequest));
    EXPECT_TRUE(elsewhere->answer().starts_with("HTTP/1.1 200"));

    // Their places come back as they close.
    held.clear();
    int after = 0;
    for (const auto until = steady_clock::now() + 5s; steady_clock::now() < until;) {
        if ((after = status()) == 200) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(after, 200);
    EXPECT_EQ(logged("127.0.0.1 соединение отклонено (503)"), 1u)
        << "one line for a run of refusals:\n"
        << log->str();
}

struct SlowCase {
    const char* name;
    std::string sentAtOnce;
    std::string sentByteByByte;
};

TEST_P(LimitsTest, AClientSendingItsRequestSlowlyIsCutOffOthersServedMeanwhile) {
    const std::string form = "b=.&mode=self&and=some&more=fields";
    const SlowCase cases[] = {
        {"headers", "GET / HTTP/1.1\r\nHost: klio\r\n",
         "X-Slow: one byte at a time, never ending\r\n"},
        {"body",
         "POST /run/start HTTP/1.1\r\nHost: klio\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: " +
             std::to_string(form.size()) + "\r\n\r\n",
         form},
    };
    for (const SlowCase& slow : cases) {
        SCOPED_TRACE(slow.name);
        auto client = this->client();
        RawClient& sloth = *client;
        ASSERT_TRUE(sloth.connected());
        ASSERT_TRUE(sloth.send(slow.sentAtOnce));
        const auto start = steady_clock::now();
        std::string answer;
        bool closed = false;
        int servedMeanwhile = 0;
        // A byte every half second: each well within the read timeout, the whole far beyond
        // the request time.
        for (std::size_t i = 0; i < slow.sentByteByByte.size() && !closed; ++i) {
            if (!sloth.send(slow.sentByteByByte.substr(i, 1))) break;
            answer += sloth.receive(500ms, closed);
            if (i == 1) servedMeanwhile = status();
        }
        const auto cutAfter = steady_clock::now() - start;
        answer += sloth.receive(2s, closed);
        EXPECT_TRUE(closed) << "still open after " << (cutAfter / 1ms) << " ms";
        EXPECT_GE(cutAfter, kRequestTime);
        EXPECT_LT(cutAfter, kRequestTime + 3s);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 408")) << answer;
        EXPECT_EQ(servedMeanwhile, 200);
    }
    EXPECT_EQ(logged("127.0.0.1 запрос не пришёл целиком за 1,5 с, соединение закрыто (408)"), 2u)
        << log->str();
    EXPECT_EQ(logged(" 400"), 0u) << "a cut-off request is not logged as a bad one too";
}

TEST_P(LimitsTest, ARequestWhoseHeadCannotBeReadIsLoggedWithTheClientsAddress) {
    auto bad = client();
    ASSERT_TRUE(bad->connected());
    ASSERT_TRUE(bad->send("GET / HTTP/1.1\r\nX-Long: " + std::string(10000, 'a') + "\r\n\r\n"));
    EXPECT_TRUE(bad->answer().starts_with("HTTP/1.1 400"));
    EXPECT_EQ(logged("klioweb: 127.0.0.1 GET / 400"), 1u) << log->str();
}

TEST_P(LimitsTest, KeepAliveServesRequestsEachWithItsOwnTime) {
    auto client = this->client();
    RawClient& kept = *client;
    ASSERT_TRUE(kept.connected());
    // Three requests, apart by more than the time one of them has in all.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) std::this_thread::sleep_for(kRequestTime * 2 / 3);
        ASSERT_TRUE(kept.send(kStyleRequest));
        const std::string answer = kept.answer();
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << i << ": " << answer;
    }
    // The address the pages and the log see is the client's.
    EXPECT_EQ(logged("klioweb: 127.0.0.1 GET /static/style.css 200"), 3u) << log->str();
}

TEST_P(LimitsTest, AConnectionThatSendsNothingIsClosed) {
    // Over TLS it never starts its handshake, which has the request's time; over plain HTTP it
    // never starts a request, and is closed as an idle connection between requests is.
    RawClient silent(server->port(), RawClient::Mode::SilentTcp);
    ASSERT_TRUE(silent.connected());
    EXPECT_EQ(status(), 200);
    bool closed = false;
    const auto start = steady_clock::now();
    silent.receive(tls() ? kRequestTime + 2s : 8s, closed);
    EXPECT_TRUE(closed) << "still open after " << (steady_clock::now() - start) / 1ms << " ms";
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, LimitsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

}  // namespace
}  // namespace klio::web::test
