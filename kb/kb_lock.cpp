#include "kb/kb_lock.h"

#include <cerrno>

#include "kb/store_files.h"

namespace klio::kb {

KnowledgeBaseLock::KnowledgeBaseLock(Env& env, const Directory& dir, std::string catalogue)
    : env_(env), dir_(dir), path_(std::move(catalogue)) {}

KnowledgeBaseLock::~KnowledgeBaseLock() {
    if (held_ != Held::None) env_.unlock(file_.get(), kKnowledgeBaseLockOffset, 1);
}

bool KnowledgeBaseLock::open() {
    if (file_.valid()) return true;
    // Read-only when that is all this user may do: such a run can still hold the lock shared.
    int fd = env_.openExisting(dir_, path_, Env::Access::ReadWrite);
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = env_.openExisting(dir_, path_, Env::Access::Read);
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

namespace {

void removeLeftTemporaries(Env& env, const Directory& dir) {
    for (const std::string& name : dir.entries())
        if (isLeftTemporary(name)) env.remove(dir, name);
}

// What a stopped compaction left, finished or removed under the store's writers' lock, which a
// compaction in progress holds. Only when there is something: a normal start takes no lock.
void recoverStore(const StoreFiles& files, Env& env, const Directory& dir) {
    if (!env.exists(dir, files.tempIndex) && !env.exists(dir, files.tempRecords)) return;
    const auto turn = storeWritersLock(files, env, dir);
    if (!turn || turn->locked()) recoverCompaction(files, env, dir);
}

}  // namespace

bool startRun(KnowledgeBaseLock& lock, Env& env, const Directory& dir) {
    recoverStore(StoreFiles::tests(), env, dir);
    recoverStore(StoreFiles::lessons(), env, dir);
    // Alone: whatever an index save left is no one's work in progress.
    if (lock.tryExclusive()) removeLeftTemporaries(env, dir);
    return lock.holdShared();
}

}  // namespace klio::kb
