// klioweb: the knowledge bases of a directory served to the browsers of a school's network.

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "web/listen_address.h"
#include "web/server.h"

namespace {

using namespace klio;

constexpr const char* kHelp =
    "Использование: klioweb [КАТАЛОГ] [--listen АДРЕС:ПОРТ] [--tls-cert ФАЙЛ --tls-key ФАЙЛ]\n"
    "Открывает базы знаний КЛИО для браузеров: изучение уроков, самотест, рейтинг\n"
    "с записью оценки в журнал и журнал успеваемости.\n"
    "\n"
    "  КАТАЛОГ              база знаний и её подкаталоги с базами знаний\n"
    "                       (по умолчанию текущий каталог)\n"
    "  --listen АДРЕС:ПОРТ  где принимать запросы (по умолчанию 127.0.0.1:8080;\n"
    "                       0.0.0.0:8080 открывает сервер для всей сети)\n"
    "  --tls-cert ФАЙЛ      сертификат сервера (PEM): отвечать по HTTPS\n"
    "  --tls-key ФАЙЛ       закрытый ключ к сертификату (PEM)\n"
    "  --connections N      открытых соединений с одного адреса не больше N\n"
    "                       (по умолчанию 32; больше, если вся школа выходит\n"
    "                       в сеть через один адрес)\n"
    "  --help               эта справка\n"
    "  --version            версия программы\n"
    "\n"
    "Сервер работает до сигнала SIGINT (Ctrl+C) или SIGTERM; начатые запросы\n"
    "он перед выходом завершает.\n";

// More would be more threads than a school's machine should start.
constexpr std::size_t kMostPerAddress = 1000;

// A whole number from 1 to `most`, digits only.
std::optional<std::size_t> parseCount(const std::string& text, std::size_t most) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::size_t value = std::stoul(text);
    if (value < 1 || value > most) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string listen = "127.0.0.1:8080";
    std::string tlsCert, tlsKey;
    std::string connections = std::to_string(web::ConnectionLimits::kPerAddress);
    struct Valued {
        const char* option;
        std::string* value;
        const char* what;
    };
    Valued valued[] = {{"--listen", &listen, "АДРЕС:ПОРТ"},
                       {"--tls-cert", &tlsCert, "ФАЙЛ"},
                       {"--tls-key", &tlsKey, "ФАЙЛ"},
                       {"--connections", &connections, "N"}};
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<long>(i), args.end());
            break;
        }
        bool taken = false;
        for (auto& [option, value, what] : valued) {
            if (args[i] == option) {
                if (i + 1 == args.size()) {
                    std::cerr << "klioweb: после " << option << " нужен " << what << "\n";
                    return 2;
                }
                *value = args[++i];
                taken = true;
            } else if (args[i].starts_with(std::string(option) + "=")) {
                *value = args[i].substr(std::string(option).size() + 1);
                taken = true;
            }
        }
        if (!taken) {
            rest.push_back(args[i]);
        }
    }
    const app::ProgramArguments parsed = app::parseProgramArguments(rest, {});
    switch (parsed.action) {
        case app::ProgramArguments::Action::Help:
            std::cout << kHelp;
            return 0;
        case app::ProgramArguments::Action::Version:
            std::cout << "klioweb (КЛИО) " << KLIO_VERSION << '\n';
            return 0;
        case app::ProgramArguments::Action::Error:
            std::cerr << "klioweb: " << parsed.error << "\nПодробнее: klioweb --help\n";
            return 2;
        case app::ProgramArguments::Action::Run:
            break;
    }
    const auto address = web::parseListenAddress(listen);
    if (!address) {
        std::cerr << "klioweb: неверный адрес " << listen
                  << " (нужно АДРЕС:ПОРТ, например 127.0.0.1:8080)\n";
        return 2;
    }
    if (tlsCert.empty() != tlsKey.empty()) {
        std::cerr << "klioweb: --tls-cert и --tls-key даются только вместе\n";
        return 2;
    }
    const auto perAddress = parseCount(connections, kMostPerAddress);
    if (!perAddress) {
        std::cerr << "klioweb: --connections " << connections << ": нужно число от 1 до "
                  << kMostPerAddress << '\n';
        return 2;
    }
    std::error_code ec;
    const auto root =
        std::filesystem::absolute(parsed.directory.empty() ? "." : parsed.directory, ec);
    if (ec || !std::filesystem::is_directory(root, ec)) {
        std::cerr << "klioweb: " << parsed.directory << ": нет такого каталога\n";
        return 1;
    }

    // The signals are taken by one thread of ours, never in the middle of a worker's call.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-answer must not end the server.
    signal(SIGPIPE, SIG_IGN);
    // A write past `ulimit -f` fails and is reported instead of ending the server.
    signal(SIGXFSZ, SIG_IGN);

    web::ServerOptions options;
    options.root = root.lexically_normal().string();
    if (options.root.size() > 1 && options.root.back() == '/') options.root.pop_back();
    options.host = address->host;
    options.port = address->port;
    options.tlsCert = tlsCert;
    options.tlsKey = tlsKey;
    options.limits.perAddress = *perAddress;
    // Most of a request's time is spent waiting on the client or the disk, not the processor:
    // a few workers per core, so that slow clients do not hold every one of them. A connection
    // holds its worker while it is open, so one address, at its limit, holds half of them at most.
    const auto fewest = static_cast<unsigned>(2 * *perAddress);
    options.workers = static_cast<int>(
        std::max(std::clamp(std::thread::hardware_concurrency() * 8u, 64u, 256u), fewest));
    // glibc gives the threads up to eight arenas per core and each keeps what its requests
    // freed: across a pool this size that doubled the server's memory under a class's load, for
    // no speed a request could notice. One arena per core.
    mallopt(M_ARENA_MAX, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    web::WebServer server(options, klio::kb::systemEnv());
    std::string why;
    if (!server.bind(why)) {
        std::cerr << "klioweb: " << why << '\n';
        return 1;
    }
    std::cerr << "klioweb: базы знаний из " << options.root << " открыты на "
              << (tlsCert.empty() ? "http" : "https") << "://"
              << (address->host.find(':') != std::string::npos ? "[" + address->host + "]"
                                                               : address->host)
              << ":" << server.port() << "/\n";

    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        std::cerr << "klioweb: получен сигнал " << (sig == SIGINT ? "SIGINT" : "SIGTERM")
                  << ", завершаю начатые запросы\n";
        server.stop();
    });
    server.run();
    // run() returned by itself (not through a signal): wake the waiter. SIGTERM is blocked and
    // the waiter takes it in sigwait, so it ends no thread.
    pthread_kill(waiter.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
    waiter.join();
    std::cerr << "klioweb: работа завершена\n";
    return 0;
}
