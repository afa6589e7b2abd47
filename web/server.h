#pragma once
// klioweb's HTTP side: the routes, the security headers every answer carries, the session
// cookie, the per-request log line and the limits on what a request may send.

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/test_run.h"
#include "common/password.h"
#include "kb/env.h"
#include "web/connection_limits.h"
#include "web/sessions.h"

namespace klio::web {

struct ServerOptions {
    std::string root;  // the directory whose knowledge bases are served (absolute)
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port (tests)
    // A connection holds its worker from its accept to its close, idle keep-alive pauses too.
    int workers = 8;
    // Open connections per client address, and the time a request has to arrive whole.
    ConnectionLimits limits;
    // HTTPS with this certificate and key (PEM files); the cookies then go over HTTPS only.
    std::string tlsCert;
    std::string tlsKey;
    const Clock* clock = nullptr;         // the steady clock when none is given
    app::RandomSource* random = nullptr;  // the clock-seeded generator when none is given
    std::ostream* log = nullptr;          // std::cerr when none is given
    // The developer password in force, asked at every sign-in so that a password set meanwhile
    // serves at once; PasswordSetting::load() when none is given.
    std::function<PasswordSetting()> password;
};

class WebServer {
  public:
    // What a request may send at most: a form with an answer is a few kilobytes.
    static constexpr std::size_t kMaxBody = 64 * 1024;
    // A browser sends a dozen header lines; more than this is refused.
    static constexpr std::size_t kMaxHeaders = 64;
    static constexpr const char* kSessionCookie = "klioweb_session";
    // The teacher's session: a cookie of its own, sent only to the teacher's pages.
    static constexpr const char* kTeacherCookie = "klioweb_teacher";

    // Every file of the bases is reached through `env`, the process's file seam.
    WebServer(ServerOptions options, kb::Env& env);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds the listening socket; false, with the reason in Russian, when it cannot.
    bool bind(std::string& why);
    int port() const;
    // Serves until stop(); the requests in flight are finished before it returns.
    void run();
    // From any thread.
    void stop();
    SessionStore& sessions();
    SessionStore& teacherSessions();

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace klio::web
