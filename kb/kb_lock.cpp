#include "kb/kb_lock.h"

#include <cerrno>
#include <filesystem>

#include "kb/store_files.h"

namespace klio::kb {
namespace {
KnowledgeBaseLock* gRunLock = nullptr;
}

KnowledgeBaseLock::KnowledgeBaseLock(Env& env, std::string catalogue)
    : env_(env), path_(std::move(catalogue)) {}

KnowledgeBaseLock::~KnowledgeBaseLock() {
    if (gRunLock == this) gRunLock = nullptr;
    if (held_ != Held::None) env_.unlock(file_.get(), kKnowledgeBaseLockOffset, 1);
}

bool KnowledgeBaseLock::open() {
    if (file_.valid()) return true;
    // Read-only when that is all this user may do: such a run can still hold the lock shared.
    int fd = env_.openExisting(path_, Env::Access::ReadWrite);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = env_.openExisting(path_, Env::Access::Read);
    file_ = File(env_, fd);
    return file_.valid();
}

bool KnowledgeBaseLock::holdShared() {
    if (held_ == Held::Shared) return true;
    if (!open() ||
        !lockWithin(env_, file_.get(), LockKind::Shared, kKnowledgeBaseLockOffset, 1, kLockWait))
        return false;
    held_ = Held::Shared;
    return true;
}

bool KnowledgeBaseLock::tryExclusive() {
    if (held_ == Held::Exclusive) return true;
    if (!open() || !env_.tryLock(file_.get(), LockKind::Exclusive, kKnowledgeBaseLockOffset, 1))
        return false;
    held_ = Held::Exclusive;
    return true;
}

void KnowledgeBaseLock::release() {
    if (held_ != Held::None) env_.unlock(file_.get(), kKnowledgeBaseLockOffset, 1);
    held_ = Held::None;
    file_ = File();
}

KnowledgeBaseLock* KnowledgeBaseLock::ofRun() {
    return gRunLock;
}

void KnowledgeBaseLock::markAsRun() {
    gRunLock = this;
}

bool isLeftTemporary(const std::string& name) {
    // Index saves, and the first making of the catalogue and the register (made whole under a
    // temporary name, then linked into place).
    for (const std::string& file : {StoreFiles::lessons().index, StoreFiles::tests().index,
                                    StoreFiles::lessons().catalogue, std::string("jurnal.txt")}) {
        const std::string prefix = file + ".";
        if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp") &&
            name.find_first_not_of("0123456789-", prefix.size()) == name.size() - 4)
            return true;
    }
    return false;
}

namespace {

void removeLeftTemporaries(Env& env) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
        const std::string name = entry.path().filename().string();
        if (isLeftTemporary(name)) env.remove(name);
    }
}

// What a stopped compaction left, finished or removed under the store's writers' lock, which a
// compaction in progress holds. Only when there is something: a normal start takes no lock.
void recoverStore(const StoreFiles& files, Env& env) {
    if (!env.exists(files.tempIndex) && !env.exists(files.tempRecords)) return;
    const auto turn = storeWritersLock(files, env);
    if (!turn || turn->locked()) recoverCompaction(files, env);
}

}  // namespace

bool startRun(KnowledgeBaseLock& lock, Env& env) {
    recoverStore(StoreFiles::tests(), env);
    recoverStore(StoreFiles::lessons(), env);
    // Alone: whatever an index save left is no one's work in progress.
    if (lock.tryExclusive()) removeLeftTemporaries(env);
    if (!lock.holdShared()) return false;
    lock.markAsRun();
    return true;
}

}  // namespace klio::kb
