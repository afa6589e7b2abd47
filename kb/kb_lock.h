#pragma once
// The knowledge base's own lock, a byte of "predmets.txt" far past its names. Each run holds it
// shared; compaction, and the recovery of an interrupted one, need it exclusively and never
// wait for it: while another run is there the stores stay as they are (valid, only longer).

#include <optional>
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

// For one compaction: the run's lock made exclusive (and shared again afterwards), or, where
// no run holds the knowledge base in this process (`run` null or not held), a lock of its own.
// held() is false when another run is there.
class ExclusiveForCompaction {
  public:
    ExclusiveForCompaction(Env& env, const Directory& dir, KnowledgeBaseLock* run,
                           const std::string& catalogue = kCatalogueFile);
    ~ExclusiveForCompaction();
    ExclusiveForCompaction(const ExclusiveForCompaction&) = delete;
    ExclusiveForCompaction& operator=(const ExclusiveForCompaction&) = delete;

    bool held() const { return held_; }

  private:
    KnowledgeBaseLock* run_;
    std::optional<KnowledgeBaseLock> own_;
    bool held_ = false;
};

// At the start of a run: with no other run there, finishes an interrupted compaction of both
// stores and removes what an abandoned one or a killed index save left in `dir`; then holds
// the lock shared for the run. False (nothing else done) when the lock could not be had.
bool startRun(KnowledgeBaseLock& lock, Env& env, const Directory& dir);

}  // namespace klio::kb
