#pragma once
// The knowledge base's own lock, a byte of "predmets.txt" far past its names. Each run holds it
// shared; compaction, and the recovery of an interrupted one, need it exclusively and never
// wait for it: while another run is there the stores stay as they are (valid, only longer).

#include <optional>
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

    // The lock this process's run holds, if any: compaction changes that one, since a second
    // open of the file would be refused by the run's own shared lock.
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

// For one compaction: the run's lock made exclusive (and shared again afterwards), or, in a
// process without a run lock, a lock of its own. held() is false when another run is there.
class ExclusiveForCompaction {
  public:
    explicit ExclusiveForCompaction(Env& env, const std::string& catalogue = "predmets.txt");
    ~ExclusiveForCompaction();
    ExclusiveForCompaction(const ExclusiveForCompaction&) = delete;
    ExclusiveForCompaction& operator=(const ExclusiveForCompaction&) = delete;

    bool held() const { return held_; }

  private:
    KnowledgeBaseLock* run_;
    std::optional<KnowledgeBaseLock> own_;
    bool held_ = false;
};

// The name of the temporary file an index replacement, or the first making of the catalogue or
// the register, makes ("urok.spr.PID-N.tmp"): found in the knowledge base, it was left by a
// program killed before its rename.
bool isLeftTemporary(const std::string& name);

// At the start of a run: with no other run there, finishes an interrupted compaction of both
// stores and removes what an abandoned one or a killed index save left (in the current
// directory, the knowledge base); then holds the lock shared for the run.
// False (nothing else done) when the lock could not be had.
bool startRun(KnowledgeBaseLock& lock, Env& env = systemEnv());

}  // namespace klio::kb
