#pragma once
// The knowledge base's own lock, a byte of "predmets.txt" far past its names. Each run holds it
// shared, so that a run that finds itself alone (the lock exclusively, never waited for) knows
// that the temporary files an index save leaves are no one's work in progress. No writer waits
// for it: anyone who may read "predmets.txt" can hold it shared for as long as they like, so
// compaction takes turns with the saves on the writers' lock instead (see compaction.h).

#include <string>

#include "kb/env.h"

namespace klio::kb {

inline constexpr std::uint64_t kKnowledgeBaseLockOffset = std::uint64_t{1} << 40;

class KnowledgeBaseLock {
  public:
    explicit KnowledgeBaseLock(Env& env = systemEnv(), std::string catalogue = "predmets.txt");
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
    // Lets the lock go and closes the file, so that the next hold opens "predmets.txt" of the
    // directory current then (a run that moves to another knowledge base).
    void release();

    // The lock this process's run holds, if any (a run that moves to another knowledge base
    // moves it along).
    static KnowledgeBaseLock* ofRun();
    // Registers this lock as the run's (until it is destroyed).
    void markAsRun();

  private:
    bool open();

    enum class Held { None, Shared, Exclusive };
    Env& env_;
    std::string path_;
    File file_;
    Held held_ = Held::None;
};

// The name of the temporary file an index replacement, or the first making of the catalogue or
// the register, makes ("urok.spr.PID-N.tmp"): found in the knowledge base, it was left by a
// program killed before its rename.
bool isLeftTemporary(const std::string& name);

// At the start of a run (in the current directory, the knowledge base): finishes an interrupted
// compaction of either store, or removes what an abandoned one left, under that store's
// writers' lock (so never a compaction in progress, whoever else is there); with no other run
// there, removes what a killed index save left; then holds the lock shared for the run.
// False (nothing else done) when the lock could not be had.
bool startRun(KnowledgeBaseLock& lock, Env& env = systemEnv());

}  // namespace klio::kb
