// Knowledge-base benchmarks: compaction of full stores against copying the live bytes with cp,
// and index load and save of 27,000 keys.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/notices.h"
#include "common/state.h"
#include "kb/compaction.h"
#include "kb/env.h"
#include "kb/lessonstore.h"
#include "kb/teststore.h"

namespace {

using namespace klio;
namespace fs = std::filesystem;

// A scratch directory that becomes the current one for the life of the object.
class Scratch {
  public:
    Scratch() : old_(fs::current_path()) {
        char pattern[] = "/tmp/kbbench.XXXXXX";
        dir_ = ::mkdtemp(pattern);
        fs::current_path(dir_);
    }
    ~Scratch() {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

  private:
    fs::path old_, dir_;
};

std::string line(int n) {
    std::string s = "Line " + std::to_string(n) + " of a knowledge-base text ";
    s.resize(60 + n % 19, 'x');
    return s;
}

// Every test of a full knowledge base saved three times: two thirds of the records are dead.
void buildTestStore(const std::string& dir) {
    fs::current_path(dir);
    std::string records;
    TSpravDict index;
    for (int version = 0; version < 3; ++version) {
        for (std::uint32_t code = 0; code < 0x8000; ++code) {
            if ((code & 0xF) == 0xF || ((code >> 4) & 0xF) == 0xF || ((code >> 8) & 0xF) == 0xF)
                continue;
            TypeTest t(static_cast<CatalogueCode>(code), 300, version & 1, 1);
            for (int i = 0; i < 3; ++i) t.task.add(line(i + version));
            t.answer.add("answer " + std::to_string(code));
            t.hint.add(line(7));
            const auto offset = static_cast<std::uint32_t>(records.size());
            t.write(records, TextCodec::identity());
            const IntDWORD key(code);
            if (const auto e = index.lookup(key)) {
                index.setValue(*e, IntDWORD(offset));
            } else {
                index.add(key, IntDWORD(offset));
            }
        }
    }
    kb::replaceFile(kb::systemEnv(), "test.txt", records);
    kb::replaceFile(kb::systemEnv(), "test.spr", index.bytes());
}

void buildLessonStore(const std::string& dir) {
    fs::current_path(dir);
    std::string records;
    TSpravDict index;
    for (int version = 0; version < 3; ++version) {
        for (std::uint32_t code = 0x000F; code < 0x8000; code += 0x10) {
            if (((code >> 4) & 0xF) == 0xF || ((code >> 8) & 0xF) == 0xF) continue;
            TStringArray text;
            for (int i = 0; i < 40; ++i) text.add(line(i + version));
            const auto offset = static_cast<std::uint32_t>(records.size());
            text.write(records, TextCodec::identity());
            const IntDWORD key(code);
            if (const auto e = index.lookup(key)) {
                index.setValue(*e, IntDWORD(offset));
            } else {
                index.add(key, IntDWORD(offset));
            }
        }
    }
    kb::replaceFile(kb::systemEnv(), "urok.txt", records);
    kb::replaceFile(kb::systemEnv(), "urok.spr", index.bytes());
}

// The live bytes of a store, in one file, so that cp has exactly what compaction writes.
std::uintmax_t liveBytesFile(StoreKind kind, const std::string& out) {
    const std::string rec = kind == StoreKind::Tests ? "test.txt" : "urok.txt";
    const std::string spr = kind == StoreKind::Tests ? "test.spr" : "urok.spr";
    const auto records = kb::readFile(kb::systemEnv(), rec, kb::kMaxRecordsBytes).bytes;
    const auto index =
        TSpravDict::fromBytes(kb::readFile(kb::systemEnv(), spr, kb::kMaxIndexBytes).bytes);
    std::string live;
    const auto* data = reinterpret_cast<const unsigned char*>(records.data());
    index.forEach([&](const SpravEntry& e) {
        const auto off = e.value.value();
        const auto len = kind == StoreKind::Tests
                             ? storedTestLength(data + off, records.size() - off)
                             : storedArrayLength(data + off, records.size() - off);
        live.append(records, off, len);
    });
    kb::replaceFile(kb::systemEnv(), out, live);
    return live.size();
}

// The same compaction without forcing the data to the disk: shows what the streaming pass
// itself costs beside cp, which never waits for the disk.
class NoSyncOps final : public kb::Env {
  public:
    bool sync(int) override { return true; }
    bool syncDirectoryOf(const std::string&) override { return true; }
};

void compactionAgainstCp(benchmark::State& st, StoreKind kind) {
    Scratch scratch;
    const std::string dir = fs::current_path();
    const std::string pristine = dir + "/pristine";
    fs::create_directory(pristine);
    if (kind == StoreKind::Tests) {
        buildTestStore(pristine);
    } else {
        buildLessonStore(pristine);
    }
    fs::current_path(pristine);
    const auto live = liveBytesFile(kind, dir + "/live.bin");
    const std::string work = dir + "/work";
    fs::create_directory(work);

    NoSyncOps noSync;
    double compactSeconds = 0, cpSeconds = 0, noSyncSeconds = 0;
    auto restore = [&] {
        for (const char* f : {"test.txt", "test.spr", "urok.txt", "urok.spr"})
            if (fs::exists(pristine + "/" + f))
                fs::copy_file(pristine + "/" + f, work + "/" + f,
                              fs::copy_options::overwrite_existing);
    };
    for (auto _ : st) {
        st.PauseTiming();
        fs::current_path(dir);
        restore();
        fs::current_path(work);
        const auto n0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(compactStore(kind, {}, noSync));
        noSyncSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - n0).count();
        fs::current_path(dir);
        restore();
        fs::remove(dir + "/copy.bin");
        fs::current_path(work);
        st.ResumeTiming();

        const auto t0 = std::chrono::steady_clock::now();
        const auto result = compactStore(kind);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(result);

        st.PauseTiming();
        const std::string cmd = "cp '" + dir + "/live.bin' '" + dir + "/copy.bin'";
        const auto c0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) st.SkipWithError("cp failed");
        const auto c1 = std::chrono::steady_clock::now();
        st.ResumeTiming();
        compactSeconds += std::chrono::duration<double>(t1 - t0).count();
        cpSeconds += std::chrono::duration<double>(c1 - c0).count();
    }
    fs::current_path(dir);
    st.counters["live_MB"] = static_cast<double>(live) / 1e6;
    st.counters["compact_ms"] = 1e3 * compactSeconds / static_cast<double>(st.iterations());
    st.counters["cp_ms"] = 1e3 * cpSeconds / static_cast<double>(st.iterations());
    st.counters["ratio_to_cp"] = compactSeconds / cpSeconds;
    st.counters["ratio_to_cp_nosync"] = noSyncSeconds / cpSeconds;
    const double n = static_cast<double>(st.iterations());
    std::printf(
        "%s compaction: %.1f ms (%.1f ms without fdatasync), cp of the live bytes: %.1f ms, "
        "ratio %.2f (%.2f without fdatasync)\n",
        kind == StoreKind::Tests ? "test store" : "lesson store", 1e3 * compactSeconds / n,
        1e3 * noSyncSeconds / n, 1e3 * cpSeconds / n, compactSeconds / cpSeconds,
        noSyncSeconds / cpSeconds);
}

void BM_CompactFullTestStore(benchmark::State& st) {
    compactionAgainstCp(st, StoreKind::Tests);
}
void BM_CompactFullLessonStore(benchmark::State& st) {
    compactionAgainstCp(st, StoreKind::Lessons);
}
BENCHMARK(BM_CompactFullTestStore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompactFullLessonStore)->Unit(benchmark::kMillisecond)->Iterations(5);

TSpravDict fullTestIndex() {
    TSpravDict index;
    for (std::uint32_t code = 0; code < 0x8000; ++code) {
        if ((code & 0xF) == 0xF || ((code >> 4) & 0xF) == 0xF || ((code >> 8) & 0xF) == 0xF)
            continue;
        index.add(testKey(static_cast<CatalogueCode>(code), code & 1, code & 2),
                  IntDWORD(code * 100));
    }
    return index;
}

void BM_IndexLoad27000(benchmark::State& st) {
    Scratch scratch;
    SilentNotices notices;
    ProgramState state;
    TestStore tests(notices, state, TextCodec::identity());
    tests.saveIndex(fullTestIndex());
    for (auto _ : st) {
        auto index = tests.loadIndex();
        benchmark::DoNotOptimize(index.count());
    }
}
BENCHMARK(BM_IndexLoad27000)->Unit(benchmark::kMicrosecond);

void BM_IndexSave27000(benchmark::State& st) {
    Scratch scratch;
    SilentNotices notices;
    ProgramState state;
    TestStore tests(notices, state, TextCodec::identity());
    const auto index = fullTestIndex();
    for (auto _ : st) benchmark::DoNotOptimize(tests.saveIndex(index));
}
BENCHMARK(BM_IndexSave27000)->Unit(benchmark::kMicrosecond);

}  // namespace
