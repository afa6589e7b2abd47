#pragma once
// Finding where a stored record ends means following its lines' lengths, one load after another.
// Over records scattered among dead ones (a store after a term of editing) every one of those
// loads waits on memory; a walk that knows which records come next has them fetched a few
// records ahead, so that by the time it gets there they are in the cache.

#include <cstddef>
#include <cstdint>

namespace klio::kb {

// How many records ahead of the one being read a walk fetches.
constexpr std::size_t kFetchAhead = 8;
// How much of a record is worth fetching: a test of a few lines whole, a lesson's first lines.
constexpr std::size_t kTestReach = 384;
constexpr std::size_t kLessonReach = 1024;

// Starts loading the first `reach` bytes of the record at `offset` of `data` (`size` bytes)
// into the cache; an offset past the end is ignored.
void fetchRecord(const unsigned char* data, std::size_t size, std::uint64_t offset,
                 std::size_t reach);

}  // namespace klio::kb
