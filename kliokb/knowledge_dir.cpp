#include "kliokb/knowledge_dir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/command_line.h"
#include "kb/kb_lock.h"

namespace klio::kliokb {

bool enterDirectory(const std::string& directory, bool create, Io& io) {
    const auto refused = app::enterDirectory(directory, create);
    if (refused) io.err << "kliokb: " << *refused << '\n';
    return !refused;
}

std::string fromStartDirectory(const std::string& path) {
    if (path.empty() || path == "-") return path;
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

std::optional<ReadingHold> ReadingHold::take(Io& io) {
    auto lock = std::make_unique<kb::HeldLock>(
        kb::systemEnv(), "predmets.txt", kb::LockKind::Shared, kb::kKnowledgeBaseLockOffset, 1);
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
