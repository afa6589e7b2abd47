#include "kb/compaction.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "kb/recordfiles.h"
#include "kb/spravdict.h"
#include "kb/stringarray.h"
#include "kb/teststore.h"

namespace klio {
namespace {

// Writes through the seam in large blocks; remembers the first failure.
class BufferedOutput {
  public:
    static constexpr std::size_t kBlock = 1 << 20;

    BufferedOutput(kb::FileOps& ops, int fd) : ops_(ops), fd_(fd) { buffer_.reserve(kBlock); }

    void append(const unsigned char* data, std::size_t size) {
        if (!ok_) return;
        if (buffer_.size() + size > kBlock) flush();
        if (size >= kBlock) {
            ok_ = ok_ && ops_.write(fd_, data, size);
            return;
        }
        buffer_.append(reinterpret_cast<const char*>(data), size);
    }
    bool flush() {
        if (ok_ && !buffer_.empty()) ok_ = ops_.write(fd_, buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok_;
    }

  private:
    kb::FileOps& ops_;
    int fd_;
    std::string buffer_;
    bool ok_ = true;
};

// Closes a descriptor of the seam on every path.
class OpenedFile {
  public:
    OpenedFile(kb::FileOps& ops, int fd) : ops_(ops), fd_(fd) {}
    ~OpenedFile() {
        if (fd_ >= 0) ops_.close(fd_);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Flushes to the disk and closes; false when either fails.
    bool syncAndClose() {
        const bool synced = ops_.sync(fd_);
        const bool closed = ops_.close(std::exchange(fd_, -1));
        return synced && closed;
    }

  private:
    kb::FileOps& ops_;
    int fd_;
};

std::size_t recordLength(StoreKind kind, const unsigned char* data, std::size_t size) {
    return kind == StoreKind::Tests ? storedTestLength(data, size) : storedArrayLength(data, size);
}

}  // namespace

CompactResult compactStore(StoreKind kind, const CompactionProgress& progress, kb::FileOps& ops) {
    const auto files =
        kind == StoreKind::Tests ? kb::StoreFiles::tests() : kb::StoreFiles::lessons();
    const std::string indexPath = kb::finishInterruptedCompaction(files, ops);
    if (indexPath != files.index || !ops.exists(files.index)) return CompactResult::Skipped;

    const auto indexBytes = ops.readAll(files.index);
    if (!indexBytes) return CompactResult::Failed;
    TSpravDict index;
    le::Reader indexReader(*indexBytes);
    // An index that does not parse reads as empty everywhere, but its records may still be
    // recovered by hand: leave the store as it is.
    if (!index.read(indexReader)) return CompactResult::Skipped;

    auto records = ops.map(files.records);
    if (!records && !index.empty()) return CompactResult::Failed;
    const unsigned char* data = records ? records->data() : nullptr;
    const std::size_t size = records ? records->size() : 0;

    // The temporary index goes first: left alone beside no temporary record file, it would
    // read as a finished compaction.
    auto dropTemporaries = [&] {
        if (ops.remove(files.tempIndex) || !ops.exists(files.tempIndex))
            ops.remove(files.tempRecords);
        return CompactResult::Failed;
    };

    OpenedFile out(ops, ops.create(files.tempRecords));
    if (!out.ok()) return dropTemporaries();
    BufferedOutput writer(ops, out.get());
    std::uint64_t newOffset = 0;
    std::vector<IntDWORD> unreadable;
    bool tooLarge = false;
    index.forEachHandle([&](TSpravDict::Handle entry) {
        const IntDWORD key = index.key(entry);
        if (progress) progress(kind, static_cast<CatalogueCode>(key.hashValue()));
        const std::uint32_t offset = index.value(entry).value();
        const std::size_t length =
            offset < size ? recordLength(kind, data + offset, size - offset) : 0;
        if (length == 0) {
            // Readers already treat this entry as not ready / not found: it has nothing to copy.
            unreadable.push_back(key);
            return;
        }
        if (newOffset + length > std::numeric_limits<std::uint32_t>::max()) {
            tooLarge = true;
            return;
        }
        index.setValue(entry, IntDWORD(static_cast<std::uint32_t>(newOffset)));
        writer.append(data + offset, length);
        newOffset += length;
    });
    if (tooLarge || !writer.flush() || !out.syncAndClose()) return dropTemporaries();
    for (const IntDWORD key : unreadable) index.detach(*index.lookup(key));

    {
        OpenedFile newIndex(ops, ops.create(files.tempIndex));
        const std::string bytes = index.bytes();
        if (!newIndex.ok() || !ops.write(newIndex.get(), bytes.data(), bytes.size()) ||
            !newIndex.syncAndClose())
            return dropTemporaries();
    }
    records.reset();

    if (!ops.rename(files.tempRecords, files.records)) return dropTemporaries();
    ops.syncDirectory();
    // From here on the new records are in place: the new index must follow them. Should this
    // rename fail, the temporary index stays and the next use of the store finishes the job.
    if (!ops.rename(files.tempIndex, files.index)) return CompactResult::Failed;
    ops.syncDirectory();
    return CompactResult::Done;
}

CompactionOutcome compactTouchedStores(const ProgramState& state,
                                       const CompactionProgress& progress, kb::FileOps& ops) {
    CompactionOutcome outcome;
    if (state.testsTouched) outcome.tests = compactStore(StoreKind::Tests, progress, ops);
    if (state.lessonsTouched) outcome.lessons = compactStore(StoreKind::Lessons, progress, ops);
    return outcome;
}

}  // namespace klio
