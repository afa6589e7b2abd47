#pragma once
// Entering the knowledge-base directory (the data layer opens its files by bare name in the
// current directory) and holding the knowledge base while a command reads it.

#include <memory>
#include <optional>
#include <string>

#include "kb/env.h"
#include "kliokb/io.h"

namespace klio::kliokb {

// Makes `directory` (empty: stay) the current directory; with `create`, a missing last component
// is made. False after a message on io.err.
bool enterDirectory(const std::string& directory, bool create, Io& io);

// A path given on the command line, made absolute against the directory kliokb started in, so
// that it still names the same file after enterDirectory. Empty and "-" stay as they are.
std::string fromStartDirectory(const std::string& path);

// Holds the knowledge base of the current directory shared for the life of the object, so that
// no compaction replaces the files while a command reads them. Only reads: a knowledge base on a
// read-only disk can be held too.
class ReadingHold {
  public:
    // False after a message on io.err: no "predmets.txt", or a compaction holds the base.
    static std::optional<ReadingHold> take(Io& io);

  private:
    explicit ReadingHold(std::unique_ptr<kb::HeldLock> lock) : lock_(std::move(lock)) {}
    std::unique_ptr<kb::HeldLock> lock_;
};

}  // namespace klio::kliokb
