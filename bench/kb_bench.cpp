// Knowledge-base benchmarks: compaction of full stores beside a copy of exactly their live bytes
// with the same flushes, and index load and save of 27,000 keys.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/notices.h"
#include "common/state.h"
#include "kb/compaction.h"
#include "kb/env.h"
#include "kb/lessonstore.h"
#include "kb/store_files.h"
#include "kb/teststore.h"

namespace {

using namespace klio;
namespace fs = std::filesystem;

// The current directory as the data layer takes it.
kb::Directory here() {
    auto dir = kb::Directory::open(".");
    // Every benchmark works relative to the current directory, so failing to open it aborts the
    // process.
    if (!dir) std::abort();
    return std::move(*dir);
}

// A scratch directory that becomes the current one for the life of the object.
class Scratch {
  public:
    // The old directory is saved first, so the destructor can return to it before deleting the
    // scratch tree.
    Scratch() : old_(fs::current_path()) {
        // mkdtemp fills in the X characters in place, which is why the pattern is a writable
        // array.
        char pattern[] = "/tmp/kbbench.XXXXXX";
        dir_ = ::mkdtemp(pattern);
        fs::current_path(dir_);
    }
    ~Scratch() {
        // The process leaves the scratch directory before removing it, so it never stands in a
        // deleted directory.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

  private:
    fs::path old_, dir_;
};

std::string line(int n) {
    std::string s = "Line " + std::to_string(n) + " of a knowledge-base text ";
    // Lengths cycle through 60..78 characters with n % 19, so the records vary in size; n = 20,
    // for example, gives 61.
    s.resize(60 + n % 19, 'x');
    return s;
}

// The saves of a term of editing: every record saved four times (three dead versions each),
// the saves of different records interleaved at random, so that the live versions lie
// scattered over the file as they do after real use.
std::vector<std::pair<std::uint32_t, int>> termOfSaves(const std::vector<std::uint32_t>& codes) {
    // There are four entries per code. After the shuffle, each entry gets its ordinal among that
    // code's saves, so the last one written for a code is version 3.
    std::vector<std::pair<std::uint32_t, int>> saves;
    for (const std::uint32_t code : codes)
        for (int i = 0; i < 4; ++i) saves.emplace_back(code, 0);
    // The fixed seed makes the interleaving identical on every run, so the results stay
    // comparable.
    std::mt19937 random(26);
    std::shuffle(saves.begin(), saves.end(), random);
    std::map<std::uint32_t, int> version;
    for (auto& save : saves) save.second = version[save.first]++;
    return saves;
}

// Appends every save's record to one string and points the index at the latest offset for its
// code, which leaves the earlier versions as dead bytes. It then replaces both store files in the
// current directory.
template <typename Write>
void buildStore(StoreKind kind, const std::vector<std::uint32_t>& codes, const Write& write) {
    std::string records;
    TSpravDict index;
    for (const auto& [code, version] : termOfSaves(codes)) {
        // The offset is taken before the write, so it marks the start of the record about to be
        // appended.
        const auto offset = static_cast<std::uint32_t>(records.size());
        write(records, code, version);
        const IntDWORD key(code);
        // A repeated code re-points its existing entry instead of adding a second key.
        if (const auto e = index.lookup(key)) {
            index.setValue(*e, IntDWORD(offset));
        } else {
            index.add(key, IntDWORD(offset));
        }
    }
    const kb::StoreFiles files =
        kind == StoreKind::Tests ? kb::StoreFiles::tests() : kb::StoreFiles::lessons();
    const kb::Directory dir = here();
    kb::replaceFile(kb::systemEnv(), dir, files.records, records);
    kb::replaceFile(kb::systemEnv(), dir, files.index, index.bytes());
}

void buildTestStore() {
    std::vector<std::uint32_t> codes;
    // This keeps every code below 0x8000 whose three low nibbles are not 0xF, which gives 8 × 15 ×
    // 15 × 15 = 27,000 codes.
    for (std::uint32_t code = 0; code < 0x8000; ++code)
        if ((code & 0xF) != 0xF && ((code >> 4) & 0xF) != 0xF && ((code >> 8) & 0xF) != 0xF)
            codes.push_back(code);
    buildStore(StoreKind::Tests, codes, [](std::string& out, std::uint32_t code, int version) {
        // The hard flag alternates with the version and the ready flag is always 1. The version
        // also shifts the task lines, so each version's bytes differ.
        TypeTest t(static_cast<CatalogueCode>(code), 300, version & 1, 1);
        for (int i = 0; i < 3; ++i) t.task.add(line(i + version));
        t.answer.add("answer " + std::to_string(code));
        t.hint.add(line(7));
        t.write(out, TextCodec::identity());
    });
}

void buildLessonStore() {
    std::vector<std::uint32_t> codes;
    // Stepping by 0x10 from 0x000F fixes the low nibble at 0xF. With the next two nibbles kept off
    // 0xF, this gives 8 × 15 × 15 = 1,800 codes.
    for (std::uint32_t code = 0x000F; code < 0x8000; code += 0x10)
        if (((code >> 4) & 0xF) != 0xF && ((code >> 8) & 0xF) != 0xF) codes.push_back(code);
    buildStore(StoreKind::Lessons, codes, [](std::string& out, std::uint32_t, int version) {
        TStringArray text;
        // Forty lines per version make each lesson record several times larger than a test record.
        for (int i = 0; i < 40; ++i) text.add(line(i + version));
        text.write(out, TextCodec::identity());
    });
}

// What compaction writes: the live records, where they lie in the old record file, in index
// order, and the index pointing at their new places.
struct LiveStore {
    // The byte span of one live record within the old record file.
    struct Range {
        std::size_t offset;
        std::size_t length;
    };
    std::vector<Range> ranges;
    // The running total of the live lengths, which is also the offset of the next record in the
    // compacted file.
    std::size_t bytes = 0;
    std::string index;
};

// Reads back the built store. For each index entry, it measures the stored length of the record
// the entry points at and re-points the entry at its compacted offset, in the order forEachHandle
// visits the entries.
LiveStore liveStore(StoreKind kind) {
    const kb::StoreFiles files =
        kind == StoreKind::Tests ? kb::StoreFiles::tests() : kb::StoreFiles::lessons();
    const kb::Directory dir = here();
    const auto records =
        kb::readFile(kb::systemEnv(), dir, files.records, kb::kMaxRecordsBytes).bytes;
    auto index = TSpravDict::fromBytes(
        kb::readFile(kb::systemEnv(), dir, files.index, kb::kMaxIndexBytes).bytes);
    LiveStore live;
    const auto* data = reinterpret_cast<const unsigned char*>(records.data());
    index.forEachHandle([&](TSpravDict::Handle e) {
        const auto off = index.value(e).value();
        const auto len = kind == StoreKind::Tests
                             ? storedTestLength(data + off, records.size() - off)
                             : storedArrayLength(data + off, records.size() - off);
        // The offset is set before live.bytes grows, so each entry gets the sum of the earlier
        // lengths; lengths 100 and 80, for example, give the offsets 0 and 100.
        index.setValue(e, IntDWORD(static_cast<std::uint32_t>(live.bytes)));
        live.ranges.push_back({off, len});
        live.bytes += len;
    });
    live.index = index.bytes();
    return live;
}

void writeAll(int fd, const char* data, std::size_t size) {
    // write may take fewer bytes than asked, so the loop continues from where it stopped. An error
    // or a zero return aborts, so a partial copy is never timed.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) std::abort();
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

int createForWriting(const std::string& path) {
    // O_EXCL makes the open fail if the temporary file already exists, and the program then aborts
    // instead of writing into it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    return fd;
}

void syncAndClose(int fd) {
    // The data is flushed before the close, so it is on disk before the rename that puts it in
    // place.
    if (::fdatasync(fd) != 0 || ::close(fd) != 0) std::abort();
}

void syncDirectory() {
    // Syncing the directory makes the preceding rename durable.
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) std::abort();
    ::close(fd);
}

// The reference: a copy of exactly the live bytes, from their places in the old record file
// (known beforehand, so nothing is parsed) through a buffer into the new one, written with
// compaction's flushes and renamed over files of the old sizes (dropping their page cache is
// part of any replacement).
void copyLiveBytes(StoreKind kind, const LiveStore& live) {
    const kb::StoreFiles files =
        kind == StoreKind::Tests ? kb::StoreFiles::tests() : kb::StoreFiles::lessons();
    const int in = ::open(files.records.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) std::abort();
    const auto size = static_cast<std::size_t>(st.st_size);
    // MAP_POPULATE reads the whole old file in when it is mapped, so the copy loop takes no page
    // faults.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
    if (mapped == MAP_FAILED) std::abort();
    const auto* old = static_cast<const char*>(mapped);
    const int out = createForWriting(files.tempRecords);
    // The buffer is flushed whenever the next record would overflow it. A record longer than a
    // block still goes into the buffer whole.
    constexpr std::size_t kBlock = 1 << 20;
    std::string buffer;
    buffer.reserve(kBlock);
    for (const LiveStore::Range& r : live.ranges) {
        if (buffer.size() + r.length > kBlock) {
            writeAll(out, buffer.data(), buffer.size());
            buffer.clear();
        }
        buffer.append(old + r.offset, r.length);
    }
    // Writes out the last, partly filled buffer.
    writeAll(out, buffer.data(), buffer.size());
    syncAndClose(out);
    // The index is written only after the record file is synced.
    const int index = createForWriting(files.tempIndex);
    writeAll(index, live.index.data(), live.index.size());
    syncAndClose(index);
    ::munmap(mapped, size);
    ::close(in);
    // The record file is renamed first and the index second, each followed by a directory sync.
    if (::rename(files.tempRecords.c_str(), files.records.c_str()) != 0) std::abort();
    syncDirectory();
    if (::rename(files.tempIndex.c_str(), files.index.c_str()) != 0) std::abort();
    syncDirectory();
}

// Builds one store in "pristine" and computes its live layout once. Each iteration then copies
// "pristine" over "work" and times compaction and the reference copy on identical starting files.
void compactionAgainstReference(benchmark::State& st, StoreKind kind) {
    Scratch scratch;
    const fs::path dir = fs::current_path();
    const fs::path pristine = dir / "pristine";
    fs::create_directory(pristine);
    fs::current_path(pristine);
    if (kind == StoreKind::Tests) {
        buildTestStore();
    } else {
        buildLessonStore();
    }
    const LiveStore live = liveStore(kind);
    const fs::path work = dir / "work";
    fs::create_directory(work);
    // Overwrites the store files in "work" with the pristine copies, so every measurement starts
    // from the uncompacted store.
    auto restore = [&] {
        for (const auto& entry : fs::directory_iterator(pristine))
            fs::copy_file(entry.path(), work / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    };
    fs::current_path(work);
    const kb::Directory workDir = here();
    double compactSeconds = 0, referenceSeconds = 0;
    for ([[maybe_unused]] auto _ : st) {
        // Restoring the files and the sync both run while the timer is paused, so neither
        // measurement pays for flushing the restored copies.
        st.PauseTiming();
        restore();
        ::sync();
        st.ResumeTiming();
        // Separate steady-clock totals keep the two measurements apart for the ratio.
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(compactStore(kind, kb::systemEnv(), workDir));
        compactSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        st.PauseTiming();
        restore();
        ::sync();
        const auto r0 = std::chrono::steady_clock::now();
        // The reference runs while the timer is paused, so the benchmark's own reported time
        // covers compaction alone.
        copyLiveBytes(kind, live);
        referenceSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - r0).count();
        st.ResumeTiming();
    }
    // Returns to the scratch root before Scratch's destructor restores the old directory.
    fs::current_path(dir);
    const double n = static_cast<double>(st.iterations());
    st.counters["live_MB"] = static_cast<double>(live.bytes) / 1e6;
    // A ratio above 1 means compaction took longer than copying the same live bytes.
    st.counters["ratio"] = compactSeconds / referenceSeconds;
    std::printf(
        "%s compaction (three dead versions per record, live ones scattered): %.1f ms, "
        "reference (the live bytes copied where they lie, with the same flushes, renamed in) "
        "%.1f ms, "
        "ratio %.2f\n",
        kind == StoreKind::Tests ? "test store" : "lesson store", 1e3 * compactSeconds / n,
        1e3 * referenceSeconds / n, compactSeconds / referenceSeconds);
}

void BM_CompactFullTestStore(benchmark::State& st) {
    compactionAgainstReference(st, StoreKind::Tests);
}
void BM_CompactFullLessonStore(benchmark::State& st) {
    compactionAgainstReference(st, StoreKind::Lessons);
}
// A fixed count of seven iterations is used because each one rewrites, syncs and compacts whole
// stores twice.
BENCHMARK(BM_CompactFullTestStore)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_CompactFullLessonStore)->Unit(benchmark::kMillisecond)->Iterations(7);

TSpravDict fullTestIndex() {
    TSpravDict index;
    for (std::uint32_t code = 0; code < 0x8000; ++code) {
        if ((code & 0xF) == 0xF || ((code >> 4) & 0xF) == 0xF || ((code >> 8) & 0xF) == 0xF)
            continue;
        // The two low bits of the code vary the hard and ready flags across keys. Multiplying the
        // code by 100 gives each key a distinct value.
        index.add(testKey(static_cast<CatalogueCode>(code), code & 1, code & 2),
                  IntDWORD(code * 100));
    }
    return index;
}

void BM_IndexLoad27000(benchmark::State& st) {
    Scratch scratch;
    const kb::Directory dir = here();
    SilentNotices notices;
    ProgramState state;
    TestStore tests(notices, state, TextCodec::identity(), kb::systemEnv(), dir);
    // The index is saved once before the loop, so every iteration loads the same file.
    tests.saveIndex(fullTestIndex());
    for ([[maybe_unused]] auto _ : st) {
        auto index = tests.loadIndex();
        benchmark::DoNotOptimize(index.count());
    }
}
BENCHMARK(BM_IndexLoad27000)->Unit(benchmark::kMicrosecond);

void BM_IndexSave27000(benchmark::State& st) {
    Scratch scratch;
    const kb::Directory dir = here();
    SilentNotices notices;
    ProgramState state;
    TestStore tests(notices, state, TextCodec::identity(), kb::systemEnv(), dir);
    const auto index = fullTestIndex();
    // DoNotOptimize on the result keeps the save from being dropped.
    for ([[maybe_unused]] auto _ : st) benchmark::DoNotOptimize(tests.saveIndex(index));
}
BENCHMARK(BM_IndexSave27000)->Unit(benchmark::kMicrosecond);

}  // namespace
