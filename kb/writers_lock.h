#pragma once
// The lock by which those who change the knowledge base take turns: catalogue changes and each
// store's saves. It lives in its own file, "klio.lck" beside the catalogue, which only users
// who may write the catalogue can open. Anyone who may read a file can take a shared lock on
// it, so a lock on the catalogue itself would let a student hold off every writer for as long
// as they liked; a lock in a file they cannot even open is out of their reach.

#include <cstdint>
#include <string>

#include "kb/env.h"
#include "kb/file_names.h"

namespace klio::kb {

// The path of the writers' lock file beside `catalogue`.
std::string writersLockPath(const std::string& catalogue);

// Who may open the lock file: read and write for each class (owner, group, others) that may
// write the catalogue, nothing for the rest; the catalogue's group.
FileMode writersLockMode(const FileMode& catalogue);

// Takes [start, start + length) of the writers' lock file exclusively, waiting up to kLockWait.
// The file is made on first use with writersLockMode(); where this user cannot make it (a
// folder they may not write), the lock is taken on the catalogue itself, as before there was a
// lock file. fd() < 0 when neither could be opened.
HeldLock writersLock(Env& env, const Directory& dir, const std::string& catalogue,
                     std::uint64_t start, std::uint64_t length);

}  // namespace klio::kb
