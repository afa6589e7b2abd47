#pragma once
// The knowledge-base directory a command works on, opened once from the command line, and
// holding the knowledge base while a command reads it.

#include <memory>
#include <optional>
#include <string>

#include "kb/directory.h"
#include "kb/env.h"
#include "kliokb/io.h"

namespace klio::kliokb {

// The knowledge base a command works on: its directory, and the file seam every call goes
// through. Paths the user gives on the command line (an import file, an export's output) are
// not in it: they stay relative to the directory kliokb was started in.
struct KnowledgeDir {
    kb::Env& env;
    const kb::Directory& dir;
};

// Opens `directory` (empty: the current directory); with `create`, a missing last component is
// made. nullopt after a message on io.err.
std::optional<kb::Directory> openKnowledgeDir(const std::string& directory, bool create, Io& io);

// Holds the knowledge base shared for the life of the object, as a run of either edition does:
// a program that starts meanwhile sees the base in use and leaves the temporary files of saves
// in progress alone. (Compaction waits for no reader: a reader pairs each index with the record
// file it belongs to.) Only reads: a knowledge base on a read-only disk can be held too.
class ReadingHold {
  public:
    // False after a message on io.err: no "predmets.txt", or another program holds the base.
    static std::optional<ReadingHold> take(Io& io, const KnowledgeDir& kd);

  private:
    explicit ReadingHold(std::unique_ptr<kb::HeldLock> lock) : lock_(std::move(lock)) {}
    std::unique_ptr<kb::HeldLock> lock_;
};

}  // namespace klio::kliokb
