/*
 * Runs the web server over cpp-httplib. Impl builds its parts in declaration order (clock and
 * random source, shelf, student and teacher session stores, sign-in throttle, run pages, the
 * limited server) and routes each path to a builder that returns a Reply, which send turns into
 * the response. Run pages go through a session cookie with Path=/ and RunPages, while teacher
 * pages need a second cookie with Path=/teacher, set only by a throttled password sign-in. bind
 * must succeed before run, which serves in the library's listen loop until stop.
 */
#include "web/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <iostream>
#include <mutex>

#include "web/limited_server.h"
#include "web/pages.h"
#include "web/run_pages.h"
#include "web/served_base.h"
#include "web/sign_in_throttle.h"
#include "web/static_files.h"
#include "web/teacher_pages.h"

namespace klio::web {
namespace {

// Only our own style sheet and script; no frames, no other sites, forms only to us.
constexpr const char* kContentPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// The title for statuses the library or the pre-routing check can raise; any other status, 500
// included, is titled as a server error.
const char* statusTitle(int status) {
    switch (status) {
        case 400:
            return "Неверный запрос";
        case 404:
            return "Нет такой страницы";
        case 405:
            return "Так эту страницу не открывают";
        case 413:
            return "Запрос слишком велик";
        case 414:
            return "Адрес слишком длинный";
        case 431:
            return "Слишком много заголовков";
        default:
            return "Ошибка сервера";
    }
}

// Only 404, 413 and 500 have their own text; every other status gets the generic "not understood"
// line.
const char* statusText(int status) {
    switch (status) {
        case 404:
            return "Такой страницы здесь нет.";
        case 413:
            return "Сервер принимает не больше 64 КиБ за раз. Ничего не изменилось.";
        case 500:
            return "Сервер не смог ответить на этот запрос. Ничего не изменилось.";
        default:
            return "Сервер не понял этот запрос. Ничего не изменилось.";
    }
}

// Exactly 64 lowercase hexadecimal digits; anything else, uppercase included, counts as no cookie.
bool isSessionId(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The session id of the request's cookie `cookie`, if it holds a well-formed one.
std::string cookieSession(const httplib::Request& req,
                          const char* cookie = WebServer::kSessionCookie) {
    // Walks the header one ';'-separated pair at a time, skipping leading spaces, and returns the
    // first pair whose name matches and whose value is well formed. For "x=1; NAME=<64 hex>" the
    // first pair fails the compare, pos moves past its ';', the space is skipped and the second
    // value is returned. Since "NAME=" includes the '=', a cookie whose name only starts with NAME
    // does not match.
    const std::string header = req.get_header_value("Cookie");
    const std::string name = std::string(cookie) + "=";
    std::size_t pos = 0;
    while (pos < header.size()) {
        std::size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::size_t start = header.find_first_not_of(' ', pos);
        if (start < end && header.compare(start, name.size(), name) == 0) {
            const std::string value = header.substr(start + name.size(), end - start - name.size());
            if (isSessionId(value)) return value;
        }
        pos = end + 1;
    }
    return {};
}

Reply seeOther(std::string path) {
    Reply reply;
    reply.status = 303;
    reply.redirect = std::move(path);
    return reply;
}

// Copies the library's multimap into the Params that page builders take.
Params toParams(const httplib::Params& params) {
    return Params(params.begin(), params.end());
}

}  // namespace

class WebServer::Impl {
  public:
    // Members are initialized in declaration order, so steady_ and clockSeeded_ exist before
    // clock_ and random_ may refer to them, and the stores, throttle and runs_ all get the clock
    // chosen here.
    Impl(ServerOptions options, kb::Env& env)
        : options_(std::move(options)),
          clock_(options_.clock ? *options_.clock : steady_),
          random_(options_.random ? *options_.random : clockSeeded_),
          log_(options_.log ? *options_.log : std::cerr),
          env_(env),
          shelf_(options_.root, env_),
          sessions_(clock_),
          teachers_(clock_),
          throttle_(clock_),
          runs_(shelf_, clock_, random_),
          server_(makeLimitedServer(policy(), options_.tlsCert, options_.tlsKey)) {
        // options_.workers threads, but never fewer than one.
        const auto workers = static_cast<std::size_t>(std::max(1, options_.workers));
        server_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
        server_->set_payload_max_length(kMaxBody);
        server_->set_read_timeout(10, 0);
        server_->set_write_timeout(10, 0);
        server_->set_keep_alive_timeout(5);
        // Keeps the socket the library creates for listening, so that bind can call listen on it
        // once more.
        server_->set_socket_options([this](socket_t sock) {
            httplib::default_socket_options(sock);
            listenFd_ = sock;
        });
        // A client that sends a flood of header lines is answered before any page is built.
        server_->set_pre_routing_handler(
            [this](const httplib::Request& req, httplib::Response& res) {
                using Handled = httplib::Server::HandlerResponse;
                // At most kMaxHeaders headers go on to routing; one more gets a 431 page.
                if (req.headers.size() <= kMaxHeaders) return Handled::Unhandled;
                send(res, refusal(431, statusTitle(431),
                                  "Запрос несёт слишком много заголовков. Ничего не изменилось."));
                return Handled::Handled;
            });
        // Sent with every response, the static files and error pages included.
        server_->set_default_headers({{"Content-Security-Policy", kContentPolicy},
                                      {"X-Content-Type-Options", "nosniff"},
                                      {"Referrer-Policy", "no-referrer"},
                                      {"X-Frame-Options", "DENY"}});
        routes();
    }

    bool bind(std::string& why) {
        // A TLS server whose certificate or key could not be read is invalid before any bind.
        if (!server_->is_valid()) {
            why = "не удалось прочитать сертификат " + options_.tlsCert + " или ключ " +
                  options_.tlsKey;
            return false;
        }
        // With port 0 the system picks a free port and port_ records it; otherwise port_ is the
        // port asked for.
        const bool ok = options_.port == 0
                            ? (port_ = server_->bind_to_any_port(options_.host)) > 0
                            : server_->bind_to_port(options_.host, port_ = options_.port);
        if (!ok) {
            why = "не удалось занять адрес " + options_.host + ":" + std::to_string(options_.port);
            return false;
        }
        // The library listens with a queue of 5: a class opening its pages at one moment would
        // overflow it, and each dropped connection waits a second for the client's retry.
        // Listening again on the bound socket only lengthens the queue.
        if (listenFd_ >= 0) ::listen(listenFd_, SOMAXCONN);
        return true;
    }
    int port() const { return port_; }
    void run() { server_->listen_after_bind(); }
    void stop() { server_->stop(); }
    SessionStore& sessions() { return sessions_; }
    SessionStore& teacherSessions() { return teachers_; }

  private:
    ConnectionPolicy policy() {
        ConnectionPolicy policy;
        policy.limits = options_.limits;
        // Both log callbacks go through log(), so their lines share its mutex.
        policy.log = [this](const std::string& line) { log(line); };
        // One line per request: who, what, the answer's status. Never a body: it may hold an
        // answer.
        policy.requestLog = [this](const std::string& address, const httplib::Request& req,
                                   const httplib::Response& res) {
            log(address + " " + req.method + " " + req.path + " " + std::to_string(res.status));
        };
        return policy;
    }

    // Three kinds of Reply, tested in this order: a file (contentType set, sent as an attachment
    // when fileName is set), then a redirect, then an HTML page rendered from reply.page.
    // Cache-Control: no-store is set on every one of them.
    void send(httplib::Response& res, const Reply& reply) {
        res.status = reply.status;
        res.set_header("Cache-Control", "no-store");
        if (!reply.contentType.empty()) {
            if (!reply.fileName.empty())
                res.set_header("Content-Disposition",
                               "attachment; filename=\"" + reply.fileName + "\"");
            res.set_content(reply.fileBody, reply.contentType);
            return;
        }
        if (!reply.redirect.empty()) {
            res.set_header("Location", reply.redirect);
            res.set_content("", "text/plain");
            return;
        }
        res.set_content(renderPage(reply.page), "text/html; charset=utf-8");
    }

    // A missing or malformed cookie gives nullptr without asking the store.
    std::shared_ptr<Session> session(const httplib::Request& req) {
        const std::string id = cookieSession(req);
        return id.empty() ? nullptr : sessions_.find(id);
    }

    void log(const std::string& line) {
        // Workers log at once; the mutex keeps each line whole, and the flush writes it out at
        // once.
        std::lock_guard lock(logMutex_);
        log_ << "klioweb: " << line << '\n' << std::flush;
    }

    // Secure is added only when TLS is configured; `attributes` is appended last, as "; Max-Age=0"
    // is on sign-out.
    std::string teacherCookie(const std::string& id, const std::string& attributes) const {
        return std::string(kTeacherCookie) + "=" + id +
               "; Path=/teacher; HttpOnly; SameSite=Strict" +
               (options_.tlsCert.empty() ? "" : "; Secure") + attributes;
    }

    bool signedIn(const httplib::Request& req) {
        const std::string id = cookieSession(req, kTeacherCookie);
        return !id.empty() && teachers_.find(id) != nullptr;
    }

    // The throttle is asked first, so an address that is held back costs no password check;
    // Retry-After carries the wait it reports.
    void signIn(const httplib::Request& req, httplib::Response& res) {
        int wait = 0;
        if (!throttle_.allow(req.remote_addr, wait)) {
            log(req.remote_addr + " вход учителя отклонён: слишком много неверных паролей");
            res.set_header("Retry-After", std::to_string(wait));
            return send(res, signInPage(429,
                                        "Слишком много неверных паролей. Попробуйте снова "
                                        "через несколько секунд."));
        }
        const PasswordSetting setting =
            options_.password ? options_.password() : PasswordSetting::load();
        if (setting.locked()) {
            log(req.remote_addr + " вход учителя невозможен: " + setting.lockReason());
            return send(res, signInPage(503,
                                        "Вход для учителя закрыт: пароль разработчика на "
                                        "этом компьютере нельзя прочитать."));
        }
        // The default everyone knows from the manual must not open the marks to the network.
        if (setting.builtInDefault()) {
            log(req.remote_addr + " вход учителя невозможен: пароль разработчика не задан");
            return send(res, signInPage(503,
                                        "Вход для учителя закрыт: пароль разработчика не "
                                        "задан. Задайте его на сервере командой "
                                        "kliodos --set-password."));
        }
        // The params are kept in a local because `typed` points into them.
        const auto params = toParams(req.params);  // `typed` points into it
        const std::string* typed = param(params, "password");
        bool right = false;
        if (typed) {
            // One check at a time: each takes tens of megabytes of memory for a moment.
            std::lock_guard lock(passwordMutex_);
            right = setting.matches(*typed);
        }
        // The outcome is recorded whether the password was right or not; the number returned is
        // logged as the count of wrong ones in a row.
        const int wrong = throttle_.record(req.remote_addr, right);
        if (!right) {
            log(req.remote_addr + " неверный пароль учителя (" + std::to_string(wrong) +
                " подряд)");
            return send(res, signInPage(401, "Неверный пароль."));
        }
        // The store can refuse a new session; that gives a 503 and no cookie.
        SessionStore::Created created = teachers_.create();
        if (!created.session)
            return send(res, signInPage(503, "Сервер занят. Попробуйте чуть позже."));
        // A fresh id at every sign-in, and the one the browser held before forgotten.
        if (const std::string old = cookieSession(req, kTeacherCookie); !old.empty())
            teachers_.remove(old);
        log(req.remote_addr + " учитель вошёл");
        res.set_header("Set-Cookie", teacherCookie(created.id, ""));
        send(res, seeOther("/teacher"));
    }

    // Sign-out removes the session when the cookie names one, and always sends an expiring cookie
    // and a redirect home.
    void teacherRoutes() {
        server_->Get("/teacher", [this](const httplib::Request& req, httplib::Response& res) {
            send(res, signedIn(req) ? teacherHomePage(shelf_) : signInPage(200, ""));
        });
        server_->Post("/teacher/signin", [this](const httplib::Request& req,
                                                httplib::Response& res) { signIn(req, res); });
        server_->Post(
            "/teacher/signout", [this](const httplib::Request& req, httplib::Response& res) {
                if (const std::string id = cookieSession(req, kTeacherCookie); !id.empty())
                    teachers_.remove(id);
                res.set_header("Set-Cookie", teacherCookie("", "; Max-Age=0"));
                send(res, seeOther("/"));
            });
        // Wraps a teacher page builder so that it runs only for a signed-in teacher; anyone else
        // gets a 403 with a link to the sign-in page.
        const auto guarded = [this](Reply (*build)(Shelf&, const Params&)) {
            return [this, build](const httplib::Request& req, httplib::Response& res) {
                if (!signedIn(req))
                    return send(res, refusal(403, "Нужен вход учителя",
                                             "Эта страница открыта только учителю. Войдите "
                                             "с паролем разработчика.",
                                             {"Войти", "/teacher"}));
                send(res, build(shelf_, toParams(req.params)));
            };
        };
        server_->Get("/teacher/group", guarded(groupMarksPage));
        server_->Get("/teacher/chart.svg", guarded(groupChart));
        server_->Get("/teacher/marks.csv", guarded(groupCsv));
    }

    void routes() {
        // Public pages only read the shelf and need no cookie.
        server_->Get("/", [this](const httplib::Request&, httplib::Response& res) {
            send(res, basesPage(shelf_));
        });
        teacherRoutes();
        const auto page = [this](Reply (*build)(Shelf&, const Params&)) {
            return [this, build](const httplib::Request& req, httplib::Response& res) {
                send(res, build(shelf_, toParams(req.params)));
            };
        };
        server_->Get("/base", page(subjectsPage));
        server_->Get("/subject", page(topicsPage));
        server_->Get("/topic", page(lessonsPage));
        server_->Get("/lesson", page(lessonPage));
        server_->Get("/report", page(reportPage));
        // Static files bypass send, so they get a one-hour Cache-Control instead of no-store.
        for (const StaticFile* file : {&kStyleSheet, &kCountdownScript}) {
            server_->Get(
                std::string(file->path), [file](const httplib::Request&, httplib::Response& res) {
                    res.set_header("Cache-Control", "max-age=3600");
                    res.set_content(std::string(file->body), std::string(file->contentType));
                });
        }
        // A session is created only when the request has no known one; when the store is full
        // there is a 503 and no run is started.
        server_->Post("/run/start", [this](const httplib::Request& req, httplib::Response& res) {
            std::shared_ptr<Session> current = session(req);
            if (!current) {
                SessionStore::Created created = sessions_.create();
                if (!created.session) {
                    send(res, refusal(503, "Сервер занят",
                                      "Сейчас начато слишком много тестирований. Попробуйте "
                                      "чуть позже."));
                    return;
                }
                res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + created.id +
                                                 "; Path=/; HttpOnly; SameSite=Strict" +
                                                 (options_.tlsCert.empty() ? "" : "; Secure"));
                current = std::move(created.session);
            }
            send(res, runs_.start(*current, toParams(req.params)));
        });
        server_->Get("/run", [this](const httplib::Request& req, httplib::Response& res) {
            std::shared_ptr<Session> current = session(req);
            // Without a session RunPages still answers, with its no-run page.
            if (!current) return send(res, runs_.show(nullptr));
            send(res, runs_.show(current.get()));
        });
        server_->Post("/run", [this](const httplib::Request& req, httplib::Response& res) {
            std::shared_ptr<Session> current = session(req);
            // Without a session the form is not even parsed; act gets empty params and answers
            // with its no-run page.
            if (!current) return send(res, runs_.act(nullptr, {}));
            send(res, runs_.act(current.get(), toParams(req.params)));
        });
        server_->set_error_handler([this](const httplib::Request&, httplib::Response& res) {
            // A response that already has a body keeps it; only errors left empty get a page here.
            if (!res.body.empty()) return;
            Reply reply = refusal(res.status, statusTitle(res.status), statusText(res.status));
            reply.status = res.status;
            send(res, reply);
        });
        // Any exception thrown by a handler gives the generic 500 page; the exception itself is
        // not logged.
        server_->set_exception_handler(
            [this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
                send(res, refusal(500, statusTitle(500), statusText(500)));
            });
    }

    ServerOptions options_;
    SteadyClock steady_;
    app::ClockSeededRandom clockSeeded_;
    const Clock& clock_;
    app::RandomSource& random_;
    std::ostream& log_;
    std::mutex logMutex_;
    kb::Env& env_;
    Shelf shelf_;
    SessionStore sessions_;
    SessionStore teachers_;
    SignInThrottle throttle_;
    std::mutex passwordMutex_;
    RunPages runs_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    // -1 until the library has created the socket; bind re-listens only when it is set.
    int listenFd_ = -1;  // the bound listening socket, which the library owns
};

WebServer::WebServer(ServerOptions options, kb::Env& env)
    : impl_(std::make_unique<Impl>(std::move(options), env)) {}
WebServer::~WebServer() = default;
bool WebServer::bind(std::string& why) {
    return impl_->bind(why);
}
int WebServer::port() const {
    return impl_->port();
}
void WebServer::run() {
    impl_->run();
}
void WebServer::stop() {
    impl_->stop();
}
SessionStore& WebServer::sessions() {
    return impl_->sessions();
}
SessionStore& WebServer::teacherSessions() {
    return impl_->teacherSessions();
}

}  // namespace klio::web
