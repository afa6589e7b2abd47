#include "kb/recordfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

#include "kb/messages.h"

namespace klio::kb {

StoreFiles StoreFiles::lessons() {
    return {"urok.spr", "urok.txt", "urok2.txt", "urok2.spr"};
}
StoreFiles StoreFiles::tests() {
    return {"test.spr", "test.txt", "test2.txt", "test2.spr"};
}

std::string finishInterruptedCompaction(const StoreFiles& files, FileOps& ops) {
    if (!ops.exists(files.tempIndex)) return files.index;
    if (ops.exists(files.tempRecords)) {
        ops.remove(files.tempIndex);
        return files.index;
    }
    if (ops.rename(files.tempIndex, files.index)) {
        ops.syncDirectory();
        return files.index;
    }
    return files.tempIndex;  // still pending: it is the index that matches the record file
}

TSpravDict RecordFiles::loadIndex() const {
    const std::string path = finishInterruptedCompaction(files_, systemFileOps());
    const auto bytes = readWholeFile(path);
    if (!bytes) return {};
    return TSpravDict::fromBytes(*bytes);
}

bool RecordFiles::saveIndex(const TSpravDict& index) const {
    finishInterruptedCompaction(files_, systemFileOps());
    if (replaceFileContents(files_.index, index.bytes())) return true;
    notices_.report(kbmsg::cannotWrite(files_.index));
    return false;
}

std::optional<std::uint32_t> RecordFiles::appendRecord(std::string_view bytes) const {
    finishInterruptedCompaction(files_, systemFileOps());
    auto fail = [&]() -> std::optional<std::uint32_t> {
        notices_.report(kbmsg::cannotWrite(files_.records));
        return std::nullopt;
    };
    UniqueFd fd(::open(files_.records.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (!fd.valid()) return fail();
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail();
    const auto offset = static_cast<std::uint64_t>(st.st_size);
    // Offsets are 32 bits in the index: a record that would not be addressable is refused.
    if (offset + bytes.size() > std::numeric_limits<std::uint32_t>::max()) return fail();
    if (!writeAll(fd.get(), bytes.data(), bytes.size())) {
        // Leave no torn record behind.
        [[maybe_unused]] const int rc = ::ftruncate(fd.get(), static_cast<off_t>(offset));
        return fail();
    }
    if (!fd.close()) return fail();
    return static_cast<std::uint32_t>(offset);
}

std::optional<MappedFile> RecordFiles::openRecords() const {
    return MappedFile::open(files_.records);
}

bool RecordFiles::rewriteIndex(const std::function<void(TSpravDict&)>& change) const {
    finishInterruptedCompaction(files_, systemFileOps());
    UniqueFd fd(::open(files_.index.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) {
        notices_.report(kbmsg::cannotWrite(files_.index));
        return false;
    }
    TSpravDict index;
    const auto bytes = readWholeFile(files_.index);
    if (bytes && !bytes->empty()) {
        le::Reader in(*bytes);
        // An index that does not parse reads as empty everywhere: there is nothing to remove,
        // and writing over it would only destroy what a person might still recover.
        if (!index.read(in)) return true;
    }
    change(index);
    const std::string out = index.bytes();
    if (!writeAllAt(fd.get(), 0, out.data(), out.size()) || !fd.close()) {
        notices_.report(kbmsg::cannotWrite(files_.index));
        return false;
    }
    return true;
}

}  // namespace klio::kb
