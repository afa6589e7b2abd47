// kliokb import: a transfer file into the knowledge base of the current directory. The whole
// file is read and checked against the knowledge base first; only a sound file writes anything,
// through the store operations the editions use, held as an edition's run holds the base.

#include <algorithm>
#include <cstddef>

#include "app/base_access.h"
#include "app/knowledge_base.h"
#include "app/run.h"
#include "kb/compaction.h"
#include "kb/env.h"
#include "kb/file_names.h"
#include "kb/kb_lock.h"
#include "kliokb/commands.h"
#include "kliokb/exit_status.h"
#include "kliokb/knowledge_dir.h"
#include "kliokb/transfer_apply.h"
#include "kliokb/transfer_chars.h"
#include "kliokb/transfer_plan.h"
#include "kliokb/transfer_reader.h"
#include "kliokb/transfer_source.h"

namespace klio::kliokb {
namespace {

using transfer::ImportCounts;
using transfer::ImportPlan;
using transfer::TransferBase;
using transfer::TransferError;

constexpr std::size_t kErrorsShown = 20;
constexpr const char* kCatalogueFile = kb::kCatalogueFile;

int reportErrors(Io& io, std::vector<TransferError> errors, const std::string& source) {
    std::stable_sort(
        errors.begin(), errors.end(),
        [](const TransferError& a, const TransferError& b) { return a.line < b.line; });
    for (std::size_t i = 0; i < errors.size() && i < kErrorsShown; ++i)
        io.err << "kliokb: " << source << ':' << errors[i].line << ": " << errors[i].text << '\n';
    if (errors.size() > kErrorsShown)
        io.err << "kliokb: " << source << ": и ещё ошибок: " << errors.size() - kErrorsShown
               << '\n';
    io.err << "kliokb: " << source << ": ничего не записано\n";
    return kFailure;
}

std::string counts(const ImportCounts& c, bool withSubjectsAndTopics) {
    std::string out;
    if (withSubjectsAndTopics)
        out +=
            "предметов " + std::to_string(c.subjects) + ", тем " + std::to_string(c.topics) + ", ";
    return out + "уроков " + std::to_string(c.lessons) + ", тестов " + std::to_string(c.tests);
}

std::string summary(const transfer::ImportDone& done) {
    return "Добавлено: " + counts(done.added, true) + "; обновлено: " + counts(done.updated, false);
}

// The plan against the knowledge base as it is now; nullopt after the errors were reported.
std::optional<ImportPlan> plan(Io& io, const KnowledgeDir& kd, const TransferBase& file,
                               const std::string& source) {
    StreamNotices notices(io.err);
    const auto base = transfer::StoredBase::load(notices, kd.env, kd.dir);
    if (!base) {
        io.err << "kliokb: " << source << ": ничего не записано\n";
        return std::nullopt;
    }
    std::vector<TransferError> errors;
    ImportPlan planned = transfer::planImport(file, *base, errors);
    if (!errors.empty()) {
        reportErrors(io, std::move(errors), source);
        return std::nullopt;
    }
    return planned;
}

// One line that rewrites itself on a terminal.
class ProgressLine {
  public:
    explicit ProgressLine(Io& io) : io_(io) {}
    ~ProgressLine() {
        if (shown_) io_.err << '\n';
    }
    void show(int done, int total) {
        if (!io_.progressShown) return;
        io_.err << "\rУроков: " << done << " из " << total << std::flush;
        shown_ = true;
    }

  private:
    Io& io_;
    bool shown_ = false;
};

// What a stopped import had written, and that the same import run again completes it: the
// plan then finds the names that are there and writes only what is missing.
std::string stoppedAt(const transfer::ImportDone& done) {
    using Step = transfer::ImportDone::Step;
    const std::string again = "; повторный запуск той же загрузки допишет остальное";
    switch (done.written) {
        case Step::Nothing:
            return "ничего не записано";
        case Step::Names:
            return "записаны только названия (" + counts(done.added, true) +
                   "); тексты уроков и тесты не записаны" + again;
        default:
            return "записаны названия (" + counts(done.added, true) +
                   ") и тексты уроков (обновлено " + std::to_string(done.updated.lessons) +
                   "); тесты не записаны" + again;
    }
}

// The lessons and tests another program saved while the import ran: theirs stay.
void reportKept(Io& io, Catalogue& catalogue, const transfer::ImportDone& done) {
    auto path = [&](CatalogueCode c, bool withTest) {
        std::string out = transfer::storedToUtf8(catalogue.subjectName(c)) + " / " +
                          transfer::storedToUtf8(catalogue.topicName(c)) + " / " +
                          transfer::storedToUtf8(catalogue.lessonName(c));
        if (withTest) out += " / " + transfer::storedToUtf8(catalogue.testName(c));
        return out;
    };
    for (const CatalogueCode c : done.keptLessons)
        io.err << "kliokb: урок «" << path(c, false)
               << "»: текст изменила другая программа во время загрузки, он оставлен как есть\n";
    for (const CatalogueCode c : done.keptTests)
        io.err << "kliokb: тест «" << path(c, true)
               << "»: его изменила другая программа во время загрузки, он оставлен как есть\n";
}

void reportCompaction(Io& io, const CompactionOutcome& outcome) {
    if (!outcome.failed()) return;
    io.err << "kliokb: сжатие базы знаний не удалось:\n";
    for (const std::string& failure : outcome.failures) io.err << "  " << failure << '\n';
}

}  // namespace

int runImport(Io& io, const KnowledgeDir& kd, std::string_view text, const std::string& source) {
    const transfer::ParsedTransfer parsed = transfer::readTransfer(text);
    if (!parsed.errors.empty()) return reportErrors(io, parsed.errors, source);
    const TransferBase& file = parsed.base;

    // Checked under a reading hold when there is a knowledge base, so that no compaction is
    // halfway while its files are read. An empty directory stays empty unless the file is sound.
    {
        std::optional<ReadingHold> hold;
        if (kd.env.exists(kd.dir, kCatalogueFile)) {
            hold = ReadingHold::take(io, kd);
            if (!hold) return kFailure;
        }
        if (!plan(io, kd, file, source)) return kFailure;
    }

    ProgramState state;
    StreamNotices notices(io.err);
    NoRefresh refresh;
    auto dir = kd.dir.duplicate();
    if (!dir) {
        io.err << "kliokb: " << kCatalogueFile << ": " << std::strerror(errno) << '\n';
        return kFailure;
    }
    app::KnowledgeBase kb(app::Edition::Text, notices, refresh, state, kd.env, std::move(*dir));
    if (!kb.startRun()) {
        io.err << "kliokb: " << app::startRefusal(kb.directory()) << '\n';
        return kFailure;
    }
    // Planned again now that the base is held as a run holds it: what another program did in
    // between counts.
    const auto planned = plan(io, kd, file, source);
    if (!planned) return kFailure;

    transfer::ImportDone done;
    bool applied = false;
    {
        ProgressLine progress(io);
        applied = transfer::applyImport(
            kb, notices, file, *planned,
            [&](int lessonsDone, int total) { progress.show(lessonsDone, total); }, done);
    }
    if (!applied) {
        io.err << "kliokb: загрузка прервана: " << stoppedAt(done) << '\n';
        reportKept(io, kb.catalogue(), done);
        return kFailure;
    }
    reportKept(io, kb.catalogue(), done);
    reportCompaction(io, app::compactTouchedStores(kb));
    io.out << summary(done) << '\n';
    return done.keptLessons.empty() && done.keptTests.empty() ? kSuccess : kFailure;
}

}  // namespace klio::kliokb
