#include "kliokb/transfer_apply.h"

#include <cstddef>
#include <vector>

#include "common/levels.h"

namespace klio::kliokb::transfer {
namespace {

// A batch is written when it holds this many records or about this many bytes: few index
// rewrites, and a lock that other programs never wait on for long.
constexpr std::size_t kBatchRecords = 512;
constexpr std::size_t kBatchBytes = std::size_t{8} << 20;

std::size_t sizeOf(const TStringArray& text) {
    std::size_t bytes = 0;
    for (const std::string& line : text.lines()) bytes += line.size() + 1;
    return bytes;
}

// The saves of one store not written yet.
template <typename Save>
struct Batch {
    std::vector<Save> saves;
    std::size_t bytes = 0;
    int updated = 0;  // saves of nodes the base had before

    // True when the batch should be written now.
    bool add(Save save, std::size_t size, bool update) {
        saves.push_back(std::move(save));
        bytes += size;
        updated += update;
        return saves.size() >= kBatchRecords || bytes >= kBatchBytes;
    }
};

// Writes the batch in one locked step of its store and empties it.
template <typename Save, typename Append>
bool flush(Batch<Save>& batch, bool& touched, int& updated, const Append& append) {
    if (batch.saves.empty()) return true;
    // Marked as an edition's save marks it, before the append.
    touched = true;
    TSpravDict index;
    if (!append(index, batch.saves)) return false;
    updated += batch.updated;
    batch = {};
    return true;
}

class Applier {
  public:
    Applier(app::KnowledgeBase& kb, StreamNotices& notices, const ImportPlan& plan,
            const ImportProgress& progress, ImportDone& done)
        : kb_(kb), notices_(notices), plan_(plan), progress_(progress), done_(done) {}

    bool run(const TransferBase& file) {
        for (std::size_t s = 0; s < file.subjects.size(); ++s)
            if (!subject(file.subjects[s], plan_.subjects[s])) return false;
        return flushLessons() && flushTests();
    }

  private:
    bool ok() const { return notices_.count() == noticesBefore_; }

    // Adds a node the plan says is new; false when the add failed or the slot is not the one
    // planned (another program changed the catalogue meanwhile).
    bool ensure(Level level, CatalogueCode parent, const std::string& name,
                const ImportPlan::Node& planned, int& counter) {
        if (!planned.added) return true;
        Catalogue& catalogue = kb_.catalogue();
        int slot = -1;
        switch (level) {
            case Level::Subject:
                slot = catalogue.addSubject(name);
                break;
            case Level::Topic:
                slot = catalogue.addTopic(parent, name);
                break;
            case Level::Lesson:
                slot = catalogue.addLesson(parent, name);
                break;
            default:
                slot = catalogue.addTest(parent, name);
                break;
        }
        if (!ok()) return false;
        if (slot != planned.slot) {
            notices_.report({"",
                             "база знаний изменилась во время загрузки: её меняет другая "
                             "программа",
                             "", std::nullopt, WinIcon::Stop});
            return false;
        }
        ++counter;
        return true;
    }

    bool subject(const TransferSubject& node, const ImportPlan::Subject& planned) {
        if (!ensure(Level::Subject, kNoCode, node.name, planned, done_.added.subjects))
            return false;
        const CatalogueCode code = childCode(Level::Subject, kNoCode, planned.slot);
        for (std::size_t t = 0; t < node.topics.size(); ++t)
            if (!topic(code, node.topics[t], planned.topics[t])) return false;
        return true;
    }

    bool topic(CatalogueCode subject, const TransferTopic& node, const ImportPlan::Topic& planned) {
        if (!ensure(Level::Topic, subject, node.name, planned, done_.added.topics)) return false;
        const CatalogueCode code = childCode(Level::Topic, subject, planned.slot);
        for (std::size_t l = 0; l < node.lessons.size(); ++l)
            if (!lesson(code, node.lessons[l], planned.lessons[l])) return false;
        return true;
    }

    bool lesson(CatalogueCode topic, const TransferLesson& node,
                const ImportPlan::Lesson& planned) {
        if (!ensure(Level::Lesson, topic, node.name, planned, done_.added.lessons)) return false;
        const CatalogueCode code = childCode(Level::Lesson, topic, planned.slot);
        if (planned.storeText &&
            lessons_.add({code, *node.text}, sizeOf(*node.text), !planned.added) && !flushLessons())
            return false;
        for (std::size_t k = 0; k < node.tests.size(); ++k)
            if (!test(code, node.tests[k], planned.tests[k])) return false;
        if (progress_) progress_(++lessonsDone_, plan_.lessons);
        return true;
    }

    bool test(CatalogueCode lesson, const TransferTest& node, const ImportPlan::Test& planned) {
        if (!ensure(Level::Test, lesson, node.name, planned, done_.added.tests)) return false;
        if (!planned.store) return true;
        TypeTest record = *node.record;
        record.code = childCode(Level::Test, lesson, planned.slot);
        const std::size_t size = sizeOf(record.task) + sizeOf(record.answer) + sizeOf(record.hint);
        if (tests_.add({std::move(record), planned.oldHard, planned.oldReady}, size,
                       !planned.added))
            return flushTests();
        return true;
    }

    bool flushLessons() {
        return flush(lessons_, kb_.state().lessonsTouched, done_.updated.lessons,
                     [&](TSpravDict& index, const auto& saves) {
                         return kb_.lessonStore().appendLessons(index, saves);
                     });
    }

    bool flushTests() {
        return flush(tests_, kb_.state().testsTouched, done_.updated.tests,
                     [&](TSpravDict& index, const auto& saves) {
                         return kb_.testStore().appendTests(index, saves);
                     });
    }

    app::KnowledgeBase& kb_;
    StreamNotices& notices_;
    const int noticesBefore_ = notices_.count();
    const ImportPlan& plan_;
    const ImportProgress& progress_;
    ImportDone& done_;
    int lessonsDone_ = 0;
    Batch<LessonStore::Save> lessons_;
    Batch<TestStore::Save> tests_;
};

}  // namespace

bool applyImport(app::KnowledgeBase& kb, StreamNotices& notices, const TransferBase& file,
                 const ImportPlan& plan, const ImportProgress& progress, ImportDone& done) {
    return Applier(kb, notices, plan, progress, done).run(file);
}

}  // namespace klio::kliokb::transfer
