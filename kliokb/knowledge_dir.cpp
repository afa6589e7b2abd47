#include "kliokb/knowledge_dir.h"

#include <cerrno>
#include <cstring>

#include "app/command_line.h"
#include "kb/kb_lock.h"

namespace klio::kliokb {

std::optional<kb::Directory> openKnowledgeDir(const std::string& directory, bool create, Io& io) {
    std::string refused;
    auto dir = app::openBaseDirectory(directory, refused, create);
    if (!dir) io.err << "kliokb: " << refused << '\n';
    return dir;
}

std::optional<ReadingHold> ReadingHold::take(Io& io, const KnowledgeDir& kd) {
    auto lock = std::make_unique<kb::HeldLock>(
        kd.env, kd.dir, kb::kCatalogueFile, kb::LockKind::Shared, kb::kKnowledgeBaseLockOffset, 1);
    if (lock->missing()) {
        io.err << "kliokb: здесь нет базы знаний: нет файла predmets.txt\n";
        return std::nullopt;
    }
    if (!lock->locked()) {
        if (lock->fd() < 0)
            io.err << "kliokb: не могу открыть файл predmets.txt: " << std::strerror(errno) << '\n';
        else
            io.err << "kliokb: база знаний занята: идёт сжатие, попробуйте позже\n";
        return std::nullopt;
    }
    return ReadingHold(std::move(lock));
}

}  // namespace klio::kliokb
