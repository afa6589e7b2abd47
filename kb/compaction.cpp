#include "kb/compaction.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "kb/fetch_ahead.h"
#include "kb/spravdict.h"
#include "kb/store_files.h"
#include "kb/stringarray.h"
#include "kb/teststore.h"

namespace klio {
namespace {

// Writes through the seam in large blocks; remembers the first failure.
class BufferedOutput {
  public:
    static constexpr std::size_t kBlock = 1 << 20;

    BufferedOutput(kb::Env& env, int fd) : env_(env), fd_(fd) { buffer_.reserve(kBlock); }

    void append(const unsigned char* data, std::size_t size) {
        if (!ok_) return;
        if (buffer_.size() + size > kBlock) flush();
        if (size >= kBlock) {
            put(data, size);
            return;
        }
        buffer_.append(reinterpret_cast<const char*>(data), size);
    }
    bool flush() {
        if (!buffer_.empty()) put(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok_;
    }

  private:
    void put(const void* data, std::size_t size) {
        ok_ = ok_ && env_.writeAt(fd_, offset_, data, size);
        offset_ += size;
    }

    kb::Env& env_;
    int fd_;
    std::uint64_t offset_ = 0;
    std::string buffer_;
    bool ok_ = true;
};

std::size_t recordLength(StoreKind kind, const unsigned char* data, std::size_t size) {
    return kind == StoreKind::Tests ? storedTestLength(data, size) : storedArrayLength(data, size);
}

}  // namespace

CompactResult compactStore(StoreKind kind, kb::Env& env, const kb::Directory& dir,
                           const CompactionProgress& progress, std::vector<std::string>* failures) {
    const auto files =
        kind == StoreKind::Tests ? kb::StoreFiles::tests() : kb::StoreFiles::lessons();
    auto fail = [&](const std::string& what) {
        if (failures) failures->push_back(what);
        return CompactResult::Failed;
    };
    // A failed step with its cause, taken before anything else can change errno.
    auto because = [](const std::string& what) { return what + ": " + std::strerror(errno); };
    // A base this user may only read: its compaction fails now and is told, rather than put
    // off as if another run were there (no later run of this user could do it either).
    if (env.exists(dir, files.index) && !dir.writable())
        return fail("cannot write the knowledge base's directory (" + files.index +
                    "): " + std::strerror(errno));
    // Compaction is a writer like a save: it takes the store's writers' lock for its whole
    // run, waiting as a save waits, and so never meets a save half done nor another
    // compaction. Readers hold nothing it waits for: they find the index that belongs to the
    // record file they read (see RecordFiles::pairedRead).
    const auto turn = kb::storeWritersLock(files, env, dir);
    if (turn && !turn->locked()) {
        if (turn->fd() < 0)
            return fail("cannot open the writers' lock of " + files.records + ": " +
                        std::strerror(turn->openError()));
        return CompactResult::PutOff;
    }
    if (!kb::recoverCompaction(files, env, dir))
        return fail("cannot finish an interrupted compaction of " + files.records);
    if (!env.exists(dir, files.index)) return CompactResult::Skipped;

    const kb::ReadResult indexFile = kb::readFile(env, dir, files.index, kb::kMaxIndexBytes);
    if (!indexFile.read()) return fail("cannot read " + files.index);
    TSpravDict index;
    le::Reader indexReader(indexFile.bytes);
    // An index that does not parse reads as empty everywhere, but its records may still be
    // recovered by hand: leave the store as it is.
    if (!index.read(indexReader)) return CompactResult::Skipped;

    auto records = kb::MappedFile::open(env, dir, files.records, kb::kMaxRecordsBytes,
                                        kb::MappedFile::Pages::Whole);
    if (!records && !index.empty()) return fail("cannot read " + files.records);
    const unsigned char* data = records ? records->data() : nullptr;
    const std::size_t size = records ? records->size() : 0;

    // The temporary index goes first: left alone beside no temporary record file, it would
    // read as a finished compaction.
    auto dropTemporaries = [&](const std::string& what) {
        if (env.remove(dir, files.tempIndex) || !env.exists(dir, files.tempIndex))
            env.remove(dir, files.tempRecords);
        return fail(what);
    };
    auto writeFailed = [&](const std::string& file) {
        return dropTemporaries(because("cannot write " + file));
    };

    // Created afresh, never through a file or symlink someone left under that name.
    kb::File out(env, env.createNew(dir, files.tempRecords));
    if (!out.valid()) return fail(because("cannot create " + files.tempRecords));
    // The new files take the old ones' mode and group, whatever this user's umask.
    if (const auto mode = env.modeOf(dir, files.records); mode && !env.setMode(out.get(), *mode))
        return writeFailed(files.tempRecords);
    BufferedOutput writer(env, out.get());
    std::uint64_t newOffset = 0;
    std::vector<IntDWORD> unreadable;
    bool tooLarge = false;
    std::vector<TSpravDict::Handle> entries;
    entries.reserve(index.count());
    index.forEachHandle([&](TSpravDict::Handle entry) { entries.push_back(entry); });
    const std::size_t reach = kind == StoreKind::Tests ? kb::kTestReach : kb::kLessonReach;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + kb::kFetchAhead < entries.size())
            kb::fetchRecord(data, size, index.value(entries[i + kb::kFetchAhead]).value(), reach);
        const TSpravDict::Handle entry = entries[i];
        const IntDWORD key = index.key(entry);
        if (progress) progress(kind, static_cast<CatalogueCode>(key.hashValue()));
        const std::uint32_t offset = index.value(entry).value();
        const std::size_t length =
            offset < size ? recordLength(kind, data + offset, size - offset) : 0;
        if (length == 0) {
            // Readers already treat this entry as not ready / not found: it has nothing to copy.
            unreadable.push_back(key);
            continue;
        }
        if (newOffset + length > std::numeric_limits<std::uint32_t>::max()) {
            tooLarge = true;
            break;
        }
        index.setValue(entry, IntDWORD(static_cast<std::uint32_t>(newOffset)));
        writer.append(data + offset, length);
        newOffset += length;
    }
    if (tooLarge) return dropTemporaries(files.records + " would pass 4 GiB");
    if (!writer.flush()) return writeFailed(files.tempRecords);
    if (!env.sync(out.get())) return dropTemporaries(because("cannot flush " + files.tempRecords));
    if (!out.close()) return writeFailed(files.tempRecords);
    for (const IntDWORD key : unreadable) index.detach(*index.lookup(key));

    {
        kb::File newIndex(env, env.createNew(dir, files.tempIndex));
        if (!newIndex.valid()) return dropTemporaries(because("cannot create " + files.tempIndex));
        if (const auto mode = env.modeOf(dir, files.index);
            mode && !env.setMode(newIndex.get(), *mode))
            return writeFailed(files.tempIndex);
        const std::string bytes = index.bytes();
        if (!env.writeAt(newIndex.get(), 0, bytes.data(), bytes.size()))
            return writeFailed(files.tempIndex);
        if (!env.sync(newIndex.get()))
            return dropTemporaries(because("cannot flush " + files.tempIndex));
        if (!newIndex.close()) return writeFailed(files.tempIndex);
    }
    records.reset();

    if (!env.rename(dir, files.tempRecords, files.records))
        return dropTemporaries(
            because("cannot rename " + files.tempRecords + " to " + files.records));
    bool ok = true;
    if (!env.syncDirectoryOf(dir, files.records)) {
        fail(because("cannot flush the directory of " + files.records));
        ok = false;
    }
    // From here on the new records are in place: the new index must follow them. Should this
    // rename fail, the temporary index stays and the next run alone finishes the job.
    if (!env.rename(dir, files.tempIndex, files.index))
        return fail(because("cannot rename " + files.tempIndex + " to " + files.index));
    if (!env.syncDirectoryOf(dir, files.index)) {
        fail(because("cannot flush the directory of " + files.index));
        ok = false;
    }
    return ok ? CompactResult::Done : CompactResult::Failed;
}

CompactionOutcome compactStores(std::initializer_list<StoreKind> kinds, kb::Env& env,
                                const kb::Directory& dir, const CompactionProgress& progress) {
    CompactionOutcome outcome;
    for (const StoreKind kind : kinds) {
        (kind == StoreKind::Tests ? outcome.tests : outcome.lessons) =
            compactStore(kind, env, dir, progress, &outcome.failures);
    }
    return outcome;
}

}  // namespace klio
