#include "app/base_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/knowledge_base.h"
#include "kb/messages.h"

namespace klio::app {

std::optional<std::string> unusableBase() {
    const std::string file = KnowledgeBase::kCatalogueFile;
    struct stat link {};
    if (::lstat(file.c_str(), &link) != 0) {
        if (errno != ENOENT) return "Файл " + file + " не открывается: " + kbmsg::causeOf(errno);
        if (::access(".", W_OK) == 0) return std::nullopt;
        return "В этом каталоге нет права записи: файлы базы знаний " + file +
               " и jurnal.txt создать нельзя";
    }
    struct stat target {};
    if (::stat(file.c_str(), &target) != 0)
        return "Файл " + file + " — ссылка на файл, которого нет";
    if (S_ISDIR(target.st_mode)) return "Файл " + file + " не открывается: это каталог, а не файл";
    if (!S_ISREG(target.st_mode)) return "Файл " + file + " не открывается: это не обычный файл";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "Файл " + file + " не открывается: " + kbmsg::causeOf(errno);
    ::close(fd);
    return std::nullopt;
}

std::string startRefusal() {
    if (auto fault = unusableBase()) return *fault;
    return "База знаний занята: другая программа сжимает её данные, попробуйте позже";
}

}  // namespace klio::app
