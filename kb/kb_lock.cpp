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

ExclusiveForCompaction::ExclusiveForCompaction(Env& env, const Directory& dir,
                                               KnowledgeBaseLock* run, const std::string& catalogue)
    : run_(run != nullptr && run->held() ? run : nullptr) {
    if (run_ != nullptr) {
        held_ = run_->tryExclusive();
        return;
    }
    // Every run makes the catalogue before it takes its lock: without one, no run is there.
    if (!env.exists(dir, catalogue)) {
        held_ = true;
        return;
    }
    own_.emplace(env, dir, catalogue);
    held_ = own_->tryExclusive();
}

ExclusiveForCompaction::~ExclusiveForCompaction() {
    if (run_ != nullptr && held_) run_->holdShared();
}

namespace {

void removeLeftTemporaries(Env& env, const Directory& dir) {
    for (const std::string& name : dir.entries())
        if (isLeftTemporary(name)) env.remove(dir, name);
}

}  // namespace

bool startRun(KnowledgeBaseLock& lock, Env& env, const Directory& dir) {
    if (lock.tryExclusive()) {
        // Alone: whatever a compaction or an index save left is no one's work in progress.
        recoverCompaction(StoreFiles::tests(), env, dir);
        recoverCompaction(StoreFiles::lessons(), env, dir);
        removeLeftTemporaries(env, dir);
    }
    return lock.holdShared();
}

}  // namespace klio::kb
