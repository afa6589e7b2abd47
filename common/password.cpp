/*
 * Loads and stores the Argon2id hash that unlocks Development mode, and runs the terminal dialogue
 * that sets it. loadFrom reads the system setting first: a hash found there wins, and a file that
 * exists but is refused yields a locked setting. Only when that file is absent does the user's
 * file, then the built-in hash, serve. store hashes the password with libsodium, writes it to a
 * fresh file beside the target, sets its owner and mode, syncs it and renames it over the target.
 * runSetPasswordDialogue reads the password twice without echo, checks it, calls store and wipes
 * the copies it compared.
 */
#include "common/password.h"

#include <grp.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "common/bounded_read.h"
#include "common/codepage.h"

namespace klio {
namespace {

// Argon2id hash of the default password, so that no clear text of it is kept in the program.
constexpr const char* kDefaultHash =
    "$argon2id$v=19$m=65536,t=2,p=1$q08xvUc6rhc5De61akJMPQ$"
    "ZOYL4OAwCCKeSsrptfMik6fZ8tD3hqwne4G1gYjPctw";

bool sodiumReady() {
    // The function-local static runs sodium_init only on the first call and caches whether it
    // succeeded; matches and store check it before they touch the library.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool looksLikeHash(const std::string& text) {
    // Besides the prefix, the text must be shorter than crypto_pwhash_STRBYTES, the buffer size
    // the library uses for a hash string including its terminating zero; anything else counts as
    // no hash.
    return text.rfind("$argon2id$", 0) == 0 && text.size() < crypto_pwhash_STRBYTES;
}

// A setting file holds one hash line; anything much longer is not a setting.
constexpr std::size_t kMaxSettingBytes = 4096;

std::string readHashFile(const std::filesystem::path& file, std::ostream* warnings) {
    const BoundedRead read = readBoundedFile(file.string(), kMaxSettingBytes);
    if (!read.ok()) {
        // Every failure returns empty, which loadFrom treats as no user setting; a warning is
        // written only when the read names a problem, so a failure with an empty problem text
        // stays silent.
        if (warnings && !read.problem().empty())
            *warnings << "password setting " << file.string() << ": " << read.problem()
                      << "; passed over\n";
        return {};
    }
    // Only the first line counts: with no newline, find gives npos and substr keeps the whole
    // text. Trailing CR and blanks are dropped, so "$argon2id$...\r\n" yields the hash without the
    // "\r".
    std::string line = read.bytes.substr(0, read.bytes.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return looksLikeHash(line) ? line : std::string();
}

// The system setting as this user finds it: Absent, or a hash, or why it leaves the mode locked.
struct SystemSetting {
    bool absent = false;
    std::string hash;
    std::string refusal;
};

std::string unreadableBecause(int error) {
    if (error == EACCES || error == EPERM) return "этому пользователю не доступен для чтения";
    return std::string("не читается: ") + std::strerror(error);
}

// owner is the uid the file must belong to: load passes 0 (root), and tests pass their own.
SystemSetting readSystemSetting(const std::filesystem::path& file, unsigned owner) {
    SystemSetting found;
    const BoundedRead read = readBoundedFile(file.string(), kMaxSettingBytes);
    switch (read.status) {
        // Missing is the only status that lets the user's setting serve; every other failure sets
        // refusal, which loadFrom turns into a locked mode.
        case BoundedRead::Status::Missing:
            found.absent = true;
            return found;
        case BoundedRead::Status::Unreadable:
            found.refusal = unreadableBecause(read.error);
            return found;
        case BoundedRead::Status::NotRegular:
            found.refusal = "не обычный файл";
            return found;
        case BoundedRead::Status::Ok:
            break;
    }
    // Checked in order (owner, then group or other write bits, then content); the first failing
    // check gives the refusal.
    if (read.owner != owner) {
        found.refusal = "принадлежит не root";
    } else if ((read.mode & (S_IWGRP | S_IWOTH)) != 0) {
        found.refusal = "может изменить не только root (права группы или остальных на запись)";
    } else {
        std::string line = read.bytes.substr(0, read.bytes.find('\n'));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (looksLikeHash(line))
            found.hash = std::move(line);
        else
            found.refusal = "не содержит пароля";
    }
    return found;
}

// An absolute directory, or nothing: a relative one would be looked up in whatever the current
// directory is, and the program runs inside the knowledge base, which others may write to.
std::filesystem::path absoluteDir(const char* dir) {
    // A null pointer (variable unset) and a relative path both give an empty path, which callers
    // take as no directory.
    if (!dir || *dir != '/') return {};
    return dir;
}

// $HOME when it is an absolute path, else the home directory of the password database.
std::filesystem::path homeDir() {
    if (auto home = absoluteDir(std::getenv("HOME")); !home.empty()) return home;
    // sysconf returns -1 when the system states no limit, so 16384 bytes is used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns ERANGE while the buffer is too small; the buffer doubles (16384, 32768,
    // ...) and the last try is made at 1048576 bytes. If no entry is found, found stays null and
    // the path is empty.
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return found ? absoluteDir(found->pw_dir) : std::filesystem::path();
}

// Creates an empty temporary file beside `file`, readable by the owner only. It never takes
// over an existing name, so nothing planted there is followed or overwritten.
int createTempBeside(const std::filesystem::path& file, std::string& tempName) {
    // mkstemp fills in the XXXXXX in place, so tempName afterwards holds the real name that close,
    // unlink and rename use.
    tempName = file.string() + ".XXXXXX";
    const int fd = ::mkstemp(tempName.data());
    if (fd >= 0) ::fchmod(fd, 0600);
    return fd;
}

bool writeAllTo(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A write interrupted by a signal is retried, a partial write loops on the rest, and an
        // error or a zero-byte write fails.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Turns terminal echo off for as long as it lives, when standard input is a terminal.
class EchoOff {
  public:
    EchoOff() {
        // When standard input is no terminal or its settings cannot be read, nothing changes and
        // active_ stays false, so the destructor restores nothing.
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH also discards input typed before the change.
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
        // The inner scope restores echo before returning; the newline replaces the Enter the user
        // typed, which was not echoed.
        EchoOff quiet;
        got = static_cast<bool>(std::getline(in, line));
        if (quiet.active()) out << '\n';
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return got;
}

void wipe(std::string& secret) {
    // sodium_memzero overwrites the bytes in a way the compiler may not drop; clear alone would
    // leave them in the buffer.
    sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace

std::filesystem::path PasswordSetting::userFile() {
    // When XDG_CONFIG_HOME is not absolute, home/.config serves; with no home at all the path is
    // empty, which store refuses.
    std::filesystem::path config = absoluteDir(std::getenv("XDG_CONFIG_HOME"));
    if (config.empty()) {
        const std::filesystem::path home = homeDir();
        if (home.empty()) return {};
        config = home / ".config";
    }
    return config / "klio" / "password";
}

std::filesystem::path PasswordSetting::systemFile() {
    return "/etc/klio/password";
}

PasswordSetting PasswordSetting::load(std::ostream* warnings) {
    return loadFrom(userFile(), systemFile(), 0, warnings);
}

PasswordSetting PasswordSetting::loadFrom(const std::filesystem::path& user,
                                          const std::filesystem::path& system, unsigned systemOwner,
                                          std::ostream* warnings) {
    SystemSetting fromSystem = readSystemSetting(system, systemOwner);
    if (!fromSystem.hash.empty()) return PasswordSetting(std::move(fromSystem.hash));
    // A present but refused system setting locks the mode without reading the user's file, so an
    // unreadable system file never falls through to a weaker setting.
    if (!fromSystem.absent) {
        PasswordSetting locked = lockedBecause("Режим разработки закрыт: общий пароль " +
                                               system.string() + " " + fromSystem.refusal + ".");
        if (warnings) *warnings << locked.lockReason() << '\n';
        return locked;
    }
    if (!user.empty()) {
        std::string hash = readHashFile(user, warnings);
        if (!hash.empty()) return PasswordSetting(std::move(hash));
    }
    // With no system setting and no usable user hash, the built-in hash serves.
    return PasswordSetting(kDefaultHash);
}

PasswordSetting PasswordSetting::lockedBecause(std::string reason) {
    // The hash stays empty and the reason is set, so matches refuses on both counts.
    PasswordSetting setting{std::string()};
    setting.lockReason_ = std::move(reason);
    return setting;
}

bool PasswordSetting::systemSettingExists() {
    struct stat st {};
    // lstat does not follow a symlink, so a dangling link counts as existing; any error other than
    // ENOENT or ENOTDIR also counts as existing.
    return ::lstat(systemFile().c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool PasswordSetting::matches(std::string_view utf8) const {
    if (locked() || hash_.empty() || !sodiumReady()) return false;
    return crypto_pwhash_str_verify(hash_.c_str(), utf8.data(), utf8.size()) == 0;
}

bool PasswordSetting::builtInDefault() const {
    return hash_ == kDefaultHash;
}

bool PasswordSetting::isAcceptable(std::string_view utf8) {
    std::size_t count = 0;
    std::size_t pos = 0;
    // Code points are counted, not bytes: six Cyrillic letters take 12 bytes and count 6. Invalid
    // bytes decode as U+FFFD and are refused like control characters.
    while (pos < utf8.size()) {
        const char32_t c = cp::decodeUtf8(utf8, pos);
        if (c < 0x20 || c == 0x7F || c == 0xFFFD) return false;
        ++count;
    }
    return count == kLength;
}

std::string PasswordSetting::store(const std::filesystem::path& file, std::string_view utf8,
                                   bool system, std::string* note) {
    if (!sodiumReady()) return "the hashing library could not be initialised";
    char hash[crypto_pwhash_STRBYTES];
    // The hash string carries its own salt and parameters, so crypto_pwhash_str_verify in matches
    // needs nothing else.
    if (crypto_pwhash_str(hash, utf8.data(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return "out of memory while hashing the password";

    if (file.empty()) return "нет домашнего каталога для хранения настройки";

    std::error_code ec;
    // With an error_code, create_directories reports failure instead of throwing; a folder that
    // already exists is no error.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return "не удалось создать " + file.parent_path().string() + ": " + ec.message();

    // Write a fresh file beside the setting and rename it over the old name, so that a failure
    // never leaves half a setting and a symlink at that name is replaced, not followed.
    std::string temp;
    const int fd = createTempBeside(file, temp);
    if (fd < 0)
        return "не удалось создать файл в " + file.parent_path().string() + ": " +
               std::strerror(errno);
    // The system setting: root's, readable by the teachers' group. A setting replaced keeps the
    // group and mode an administrator gave it, less any write bit for group or others (which
    // would leave the mode locked).
    bool owned = true;
    if (system) {
        struct stat old {};
        gid_t gid = 0;
        mode_t mode = 0600;
        // For an existing regular file, e.g. mode 0664: 0664 minus the 022 write bits gives 0644,
        // and adding 0600 keeps 0644.
        if (::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
            gid = old.st_gid;
            mode = (old.st_mode & 0777 & ~mode_t{S_IWGRP | S_IWOTH}) | S_IRUSR | S_IWUSR;
        } else if (const group* teachers = ::getgrnam(kTeachersGroup)) {
            gid = teachers->gr_gid;
            mode = 0640;
        } else if (note) {
            *note = std::string("группы ") + kTeachersGroup +
                    " нет: общий пароль сможет прочитать только root";
        }
        // fchown to root needs root's rights; if it or fchmod fails, nothing is written and the
        // temporary file is removed.
        owned = ::fchown(fd, 0, gid) == 0 && ::fchmod(fd, mode) == 0;
    }
    const std::string line = std::string(hash) + '\n';
    const bool written = owned && writeAllTo(fd, line) && ::fsync(fd) == 0;
    // close runs even when writing failed, so the descriptor is never leaked; either failure
    // removes the temporary file.
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return "не удалось записать " + temp;
    }
    // The temporary file sits in the target's directory, so the rename stays on one file system
    // and replaces the old name in one step.
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return "не удалось заменить " + file.string();
    }
    return {};
}

int runSetPasswordDialogue(const std::filesystem::path& file, bool system, std::istream& in,
                           std::ostream& out) {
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
    // A failed second read counts as a mismatch.
    const bool same = repeated && first == second;
    wipe(second);
    if (!same) {
        wipe(first);
        out << "Пароли не совпадают; ничего не изменено.\n";
        return 1;
    }
    std::string note;
    const std::string error = PasswordSetting::store(file, first, system, &note);
    wipe(first);
    if (!error.empty()) {
        out << "Пароль не изменен: " << error << "\n";
        return 1;
    }
    out << "Пароль изменен (" << file.string() << ").\n";
    if (!note.empty()) out << "Внимание: " << note << ".\n";
    // A user's setting is stored even when a system setting exists; the user is only told that it
    // does not apply here.
    if (!system && PasswordSetting::systemSettingExists())
        out << "Внимание: на этой машине действует общий пароль ("
            << PasswordSetting::systemFile().string()
            << "); ваш пароль действует только там, где общего нет.\n";
    return 0;
}

}  // namespace klio
