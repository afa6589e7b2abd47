#include "kliokb/knowledge_dir.h"

#include "app/base_access.h"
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
    if (lock->locked()) return ReadingHold(std::move(lock));
    // A name that is there but opens as nothing (a link to nothing) is not a missing base.
    if (lock->missing() && !kd.env.exists(kd.dir, kb::kCatalogueFile))
        io.err << "kliokb: здесь нет базы знаний: нет файла predmets.txt\n";
    else
        io.err << "kliokb: " << app::startRefusal(kd.dir) << '\n';
    return std::nullopt;
}

}  // namespace klio::kliokb
