#pragma once
// The knowledge base's own lock, a byte of "predmets.txt" far past its names. Each run holds it
// shared, so that a run that finds itself alone (the lock exclusively, never waited for) knows
// that the temporary files an index save leaves are no one's work in progress. No writer waits
// for it: anyone who may read "predmets.txt" can hold it shared for as long as they like, so
// compaction takes turns with the saves on the writers' lock instead (see compaction.h).

#include <string>

#include "kb/env.h"
#include "kb/file_names.h"

namespace klio::kb {

inline constexpr std::uint64_t kKnowledgeBaseLockOffset = std::uint64_t{1} << 40;

class KnowledgeBaseLock {
  public:
    // The lock of the knowledge base in `dir` (which must outlive it).
    KnowledgeBaseLock(Env& env, const Directory& dir, std::string catalogue = kCatalogueFile);
    KnowledgeBaseLock(const KnowledgeBaseLock&) = delete;
    KnowledgeBaseLock& operator=(const KnowledgeBaseLock&) = delete;
    ~KnowledgeBaseLock();

    // Holds the lock shared (from exclusive, the change is atomic), waiting up to kLockWait
    // while a compaction runs. False when not had.
    bool holdShared();
    // The lock exclusively, without waiting; a shared lock held stays held when another run
    // is there. False then.
    bool tryExclusive();
    bool exclusive() const { return held_ == Held::Exclusive; }
    bool held() const { return held_ != Held::None; }
    // Lets the lock go and closes the file, so that the next hold opens "predmets.txt" of
    // whatever directory `dir` holds then (a knowledge base that moves to another directory).
    void release();

  private:
    bool open();

    enum class Held { None, Shared, Exclusive };
    Env& env_;
    const Directory& dir_;
    std::string path_;
    File file_;
    Held held_ = Held::None;
};

// At the start of a run (in `dir`, the knowledge base): finishes an interrupted compaction of
// either store, or removes what an abandoned one left, under that store's writers' lock (so
// never a compaction in progress, whoever else is there); with no other run there, removes what
// a killed index save left; then holds the lock shared for the run. False (nothing else done)
// when the lock could not be had.
bool startRun(KnowledgeBaseLock& lock, Env& env, const Directory& dir);

}  // namespace klio::kb
