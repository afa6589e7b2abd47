// The progress report over a full knowledge base: 8 subjects x 15 topics x 15 lessons, every
// lesson with a test, and one rated student.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/notices.h"
#include "common/state.h"
#include "common/textcodec.h"
#include "kb/catalogue.h"
#include "kb/env.h"
#include "kb/file_names.h"
#include "register/progress_report.h"
#include "register/register.h"

namespace {

using namespace klio;

// A fresh directory holding a full catalogue and a register with one rated student.
class FullKnowledgeBase {
  public:
    // Moves the process into a fresh temporary directory, because writeCatalogue and
    // referenceSeconds use relative names. The catalogue file is written before the Directory and
    // Catalogue are opened, so the Catalogue finds it there.
    FullKnowledgeBase() {
        previous_ = std::filesystem::current_path();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "klio-register-bench-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of `pattern` in place; without a directory the benchmark
        // aborts.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        writeCatalogue();
        here = kb::Directory::open(".");
        if (!here) std::abort();
        const KbContext context{notices, refresh, state, codec, kb::systemEnv(), *here};
        journal.emplace(kb::kRegisterFile, context);
        catalogue.emplace(kb::kCatalogueFile, context);
        journal->addGroup("G");
        journal->addStudent(student::make(0), "S");
        // 8 × 15 × 15 = 1800 marks. For example, s = 1, t = 2, l = 3 gives mark 2.
        for (int s = 0; s < 8; ++s)
            for (int t = 0; t < 15; ++t)
                for (int l = 0; l < 15; ++l)
                    journal->setMark(who, code::make(s, t, l), (s + t + l) % 4);
        state.currentStudent = who;
    }
    // Returns to the previous directory before removing the temporary one. The error_code keeps a
    // failed removal from throwing out of the destructor.
    ~FullKnowledgeBase() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Members are destroyed in reverse order, so journal and catalogue go before the directory,
    // state and notices their context was built from.
    const StudentCode who = student::make(0, 0);
    SilentNotices notices;
    NoRefresh refresh;
    ProgramState state;
    TextCodec codec = TextCodec::identity();
    std::optional<kb::Directory> here;
    // These are optional so they can be built in the constructor body, after the catalogue file
    // exists and the directory is open.
    std::optional<Register> journal;
    std::optional<Catalogue> catalogue;

  private:
    // Builds a zero-filled image of Catalogue::kFileSize bytes with names at strided offsets. For
    // s = 1, t = 2, l = 3: the topic name lands at 25460, the lesson name at 25810 and the test
    // name "1" at 25875.
    static void writeCatalogue() {
        std::string bytes(Catalogue::kFileSize, '\0');
        auto put = [&](std::size_t offset, const std::string& name) {
            // replace overwrites exactly name.size() bytes, so the image keeps its length and the
            // other bytes stay zero.
            bytes.replace(offset, name.size(), name);
        };
        for (int s = 0; s < 8; ++s) {
            put(22415u * s, "Subject " + std::to_string(s));
            for (int t = 0; t < 15; ++t) {
                put(22415u * s + 65 + 1490u * t, "Topic " + std::to_string(t));
                for (int l = 0; l < 15; ++l) {
                    put(22415u * s + 1490u * t + 130 + 95u * l, "Lesson " + std::to_string(l));
                    put(22415u * s + 1490u * t + 95u * l + 195, "1");
                }
            }
        }
        std::ofstream("predmets.txt", std::ios::binary).write(bytes.data(), bytes.size());
    }

    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

// The reference a report is measured against: one read of "predmets.txt" and one read of the
// student's 480-byte marks block, which is all the data any report needs.
double referenceSeconds(const kb::Directory& dir) {
    const auto t0 = std::chrono::steady_clock::now();
    // DoNotOptimize on both buffers keeps the two reads from being dropped.
    auto catalogue =
        kb::readFile(kb::systemEnv(), dir, kb::kCatalogueFile, CatalogueImage::kFileSize);
    benchmark::DoNotOptimize(catalogue.bytes.data());
    std::string block(Register::kMarksSize, '\0');
    const int fd = ::open("jurnal.txt", O_RDONLY | O_CLOEXEC);
    // Reads only the marks block at marksOffset(0, 0), the block of `who`. A failed open or pread
    // aborts.
    if (fd < 0 || ::pread(fd, block.data(), block.size(), Register::marksOffset(0, 0)) < 0)
        std::abort();
    ::close(fd);
    benchmark::DoNotOptimize(block.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The report of `choice`, alternated with the reference; prints both and their ratio.
void reportAgainstReference(benchmark::State& st, CatalogueCode choice, const char* form) {
    FullKnowledgeBase kb;
    kb.state.currentCode = choice;
    double report = 0, reference = 0;
    // The report is timed by its own clock. The reference runs while the benchmark's timing is
    // paused, so the reported time holds only the report.
    for ([[maybe_unused]] auto _ : st) {
        const auto t0 = std::chrono::steady_clock::now();
        auto lines = buildProgressReport(*kb.journal, *kb.catalogue, kb.state);
        benchmark::DoNotOptimize(lines);
        report += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        st.PauseTiming();
        reference += referenceSeconds(*kb.here);
        st.ResumeTiming();
    }
    const double n = static_cast<double>(st.iterations());
    // Both sums cover the same iterations, so the ratio of sums equals the ratio of the mean
    // times.
    st.counters["ratio"] = report / reference;
    std::printf(
        "progress report, form %s: %.3f ms, reference (one read of the catalogue and "
        "of the marks block) %.3f ms, ratio %.2f\n",
        form, 1e3 * report / n, 1e3 * reference / n, report / reference);
}

void BM_ReportFormC(benchmark::State& st) {
    reportAgainstReference(st, code::make(3), "C (one subject)");
}
// Form C sets one subject, code::make(3), as the current code; form D passes kNoCode. Both run a
// fixed 200 iterations.
BENCHMARK(BM_ReportFormC)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ReportFormD(benchmark::State& st) {
    reportAgainstReference(st, kNoCode, "D (all subjects)");
}
BENCHMARK(BM_ReportFormD)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
