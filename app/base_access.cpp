#include "app/base_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kb/file_names.h"
#include "kb/messages.h"

namespace klio::app {

std::optional<std::string> unusableBase(const kb::Directory& dir) {
    const std::string file = kb::kCatalogueFile;
    struct stat link {};
    if (::fstatat(dir.fd(), file.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return "Файл " + file + " не открывается: " + kbmsg::causeOf(errno);
        if (dir.writable()) return std::nullopt;
        return "В этом каталоге нет права записи: файлы базы знаний " + file + " и " +
               kb::kRegisterFile + " создать нельзя";
    }
    struct stat target {};
    if (::fstatat(dir.fd(), file.c_str(), &target, 0) != 0)
        return "Файл " + file + " — ссылка на файл, которого нет";
    if (S_ISDIR(target.st_mode)) return "Файл " + file + " не открывается: это каталог, а не файл";
    if (!S_ISREG(target.st_mode)) return "Файл " + file + " не открывается: это не обычный файл";
    const int fd = ::openat(dir.fd(), file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "Файл " + file + " не открывается: " + kbmsg::causeOf(errno);
    ::close(fd);
    return std::nullopt;
}

std::string startRefusal(const kb::Directory& dir) {
    if (auto fault = unusableBase(dir)) return *fault;
    const std::string file = kb::kCatalogueFile;
    // Compaction takes no lock a run waits for; what keeps a run out is the knowledge base's
    // byte of the catalogue held exclusively. A run of ours holds it so only for the moment
    // it clears what a stopped save left, so after the wait it is another program's doing.
    return "База знаний занята: другая программа заблокировала файл " + file + ", попробуйте позже";
}

}  // namespace klio::app
