#include "common/password.h"

#include <sodium.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "common/codepage.h"

namespace klio {
namespace {

// Argon2id hash of the default password, so that no clear text of it is kept in the program.
constexpr const char* kDefaultHash =
    "$argon2id$v=19$m=65536,t=2,p=1$q08xvUc6rhc5De61akJMPQ$"
    "ZOYL4OAwCCKeSsrptfMik6fZ8tD3hqwne4G1gYjPctw";

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool looksLikeHash(const std::string& text) {
    return text.rfind("$argon2id$", 0) == 0 && text.size() < crypto_pwhash_STRBYTES;
}

std::string readHashFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return looksLikeHash(line) ? line : std::string();
}

// Turns terminal echo off for as long as it lives, when standard input is a terminal.
class EchoOff {
public:
    EchoOff() {
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff() {
        if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool active() const { return active_; }

private:
    termios saved_{};
    bool active_ = false;
};

bool askLine(std::istream& in, std::ostream& out, const char* prompt, std::string& line) {
    out << prompt << std::flush;
    bool got;
    {
        EchoOff quiet;
        got = static_cast<bool>(std::getline(in, line));
        if (quiet.active()) out << '\n';
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return got;
}

void wipe(std::string& secret) {
    sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace

std::filesystem::path PasswordSetting::userFile() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "klio" / "password";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".config" / "klio" / "password";
}

std::filesystem::path PasswordSetting::systemFile() { return "/etc/klio/password"; }

PasswordSetting PasswordSetting::load() {
    for (const auto& file : {userFile(), systemFile()}) {
        std::string hash = readHashFile(file);
        if (!hash.empty()) return PasswordSetting(std::move(hash));
    }
    return PasswordSetting(kDefaultHash);
}

bool PasswordSetting::matches(std::string_view utf8) const {
    if (!sodiumReady()) return false;
    return crypto_pwhash_str_verify(hash_.c_str(), utf8.data(), utf8.size()) == 0;
}

bool PasswordSetting::isAcceptable(std::string_view utf8) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = cp::decodeUtf8(utf8, pos);
        if (c < 0x20 || c == 0x7F || c == 0xFFFD) return false;
        ++count;
    }
    return count == kLength;
}

std::string PasswordSetting::store(const std::filesystem::path& file, std::string_view utf8) {
    if (!sodiumReady()) return "the hashing library could not be initialised";
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.data(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return "out of memory while hashing the password";

    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return "не удалось создать " + file.parent_path().string() + ": " + ec.message();

    // Write beside the file and rename, so that a failure never leaves half a setting.
    const std::filesystem::path temp = file.string() + ".new";
    const mode_t oldMask = umask(077);
    {
        std::ofstream out(temp, std::ios::trunc);
        out << hash << '\n';
        out.flush();
        if (!out) {
            umask(oldMask);
            std::filesystem::remove(temp, ec);
            return "не удалось записать " + temp.string();
        }
    }
    umask(oldMask);
    ::chmod(temp.c_str(), 0600);
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return "не удалось заменить " + file.string();
    }
    return {};
}

int runSetPasswordDialogue(const std::filesystem::path& file, std::istream& in, std::ostream& out) {
    std::string first;
    std::string second;
    if (!askLine(in, out, "Новый пароль разработчика (6 знаков): ", first)) {
        out << "Пароль не введен; ничего не изменено.\n";
        return 1;
    }
    if (!PasswordSetting::isAcceptable(first)) {
        wipe(first);
        out << "В пароле должно быть ровно 6 знаков; ничего не изменено.\n";
        return 1;
    }
    const bool repeated = askLine(in, out, "Повторите пароль: ", second);
    const bool same = repeated && first == second;
    wipe(second);
    if (!same) {
        wipe(first);
        out << "Пароли не совпадают; ничего не изменено.\n";
        return 1;
    }
    const std::string error = PasswordSetting::store(file, first);
    wipe(first);
    if (!error.empty()) {
        out << "Пароль не изменен: " << error << "\n";
        return 1;
    }
    out << "Пароль изменен (" << file.string() << ").\n";
    return 0;
}

}  // namespace klio
