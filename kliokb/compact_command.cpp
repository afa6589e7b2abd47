/*
 * Compacts the test store and then the lesson store of a knowledge base, inside a run of its own
 * on the knowledge-base lock. For each store it reads the index's entry count as the progress
 * total. It then passes compactStore a callback that advances a ProgressLine, and prints the
 * records file's size before and after. It stops at the first store whose index is unreadable,
 * that is put off or that fails, so a failure on tests leaves the lessons untouched.
 */
#include <array>
#include <string>
#include <vector>

#include "app/base_access.h"
#include "kb/compaction.h"
#include "kb/env.h"
#include "kb/kb_lock.h"
#include "kb/spravdict.h"
#include "kb/store_files.h"
#include "kliokb/commands.h"
#include "kliokb/exit_status.h"

namespace klio::kliokb {
namespace {

struct Store {
    StoreKind kind;
    kb::StoreFiles files;
    const char* what;  // for the progress line
};

// The entry count an index file starts with (two bytes, low first): the progress line's
// total, which the compaction that follows checks against the whole file anyway.
std::size_t indexCount(const KnowledgeDir& kd, const std::string& path) {
    kb::Env& env = kd.env;
    const kb::File file(env, env.openExisting(kd.dir, path, kb::Env::Access::Read));
    unsigned char count[2] = {};
    // A missing or short index gives 0; compaction still runs and only the shown total is 0.
    if (!file.valid() || env.readAt(file.get(), 0, count, sizeof count) != sizeof count) return 0;
    // Example: bytes {0x10, 0x27} give 0x10 + 0x27*256 = 10000; the largest count is 65535.
    return count[0] | (count[1] << 8);
}

// "\rТесты: 1200 из 27000" on a terminal, redrawn every so many records.
class ProgressLine {
  public:
    ProgressLine(Io& io, const char* what, std::size_t total)
        : io_(io), what_(what), total_(total) {}
    // Ends the line only if something was drawn, so the next message starts on a fresh line.
    ~ProgressLine() {
        if (shown_) io_.err << '\n';
    }
    void step() {
        ++done_;
        // done_ counts even when no terminal is shown. Drawing happens every 256th record and on
        // the last; with total 600 it draws at 256, 512 and 600.
        if (!io_.progressShown || (done_ % kEvery != 0 && done_ != total_)) return;
        io_.err << '\r' << what_ << ": " << done_ << " из " << total_ << std::flush;
        shown_ = true;
    }

  private:
    static constexpr std::size_t kEvery = 256;
    Io& io_;
    const char* what_;
    std::size_t total_;
    std::size_t done_ = 0;
    bool shown_ = false;
};

}  // namespace

int runCompact(Io& io, const KnowledgeDir& kd) {
    kb::Env& env = kd.env;
    const kb::Directory& dir = kd.dir;
    if (!env.exists(dir, kb::kCatalogueFile)) {
        io.err << "kliokb: здесь нет базы знаний: нет файла predmets.txt\n";
        return kUnusable;
    }
    // A run of its own: it first finishes an interrupted compaction.
    kb::KnowledgeBaseLock lock(env, dir);
    // If another program holds the base, nothing is touched. The lock lives to the end of the
    // function and covers both stores.
    if (!kb::startRun(lock, env, dir)) {
        io.err << "kliokb: сжатие не начато: " << app::startRefusal(dir) << '\n';
        return kFailure;
    }

    const std::array stores{Store{StoreKind::Tests, kb::StoreFiles::tests(), "Тесты"},
                            Store{StoreKind::Lessons, kb::StoreFiles::lessons(), "Уроки"}};
    for (const Store& store : stores) {
        // Taken before compacting for the report line; a missing file prints as 0.
        const auto before = kb::fileSize(env, dir, store.files.records);
        std::vector<std::string> failures;
        CompactResult result;
        {
            ProgressLine progress(io, store.what, indexCount(kd, store.files.index));
            result = compactStore(
                store.kind, env, dir, [&](StoreKind, CatalogueCode) { progress.step(); },
                &failures);
        }
        switch (result) {
            case CompactResult::Done:
                io.out << store.files.records << ": " << before.value_or(0) << " -> "
                       << kb::fileSize(env, dir, store.files.records).value_or(0) << " байт\n";
                break;
            case CompactResult::Skipped:
                // With the index present, Skipped means it could not be read, which is a failure.
                // With no index there is nothing to compact, and the loop moves on to the next
                // store.
                if (env.exists(dir, store.files.index)) {
                    io.err << "kliokb: " << store.files.index
                           << " не читается, сжатие пропущено; подробности: kliokb check\n";
                    return kFailure;
                }
                io.out << store.files.records << ": нет указателя " << store.files.index
                       << ", сжимать нечего\n";
                break;
            case CompactResult::PutOff:
                io.err << "kliokb: " << store.files.records
                       << " сейчас записывает другая программа; сжатие не начато, файлы не "
                          "изменены. Повторите позже.\n";
                return kFailure;
            case CompactResult::Failed:
                io.err << "kliokb: сжатие " << store.files.records << " не удалось; данные целы:\n";
                for (const std::string& failure : failures) io.err << "  " << failure << '\n';
                return kFailure;
        }
    }
    return kSuccess;
}

}  // namespace klio::kliokb
