#include "kliokb/transfer_apply.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "common/levels.h"

namespace klio::kliokb::transfer {
namespace {

// Everything the plan writes, gathered in one walk of the file's tree.
class Gathered {
  public:
    Gathered(const TransferBase& file, const ImportPlan& plan) {
        for (std::size_t s = 0; s < file.subjects.size(); ++s)
            subject(file.subjects[s], plan.subjects[s]);
    }

    std::vector<Catalogue::NewName> names;
    std::vector<LessonStore::Save> lessons;
    std::vector<TestStore::Save> tests;
    ImportCounts added;
    int updatedLessons = 0;
    int updatedTests = 0;

  private:
    void name(Level level, CatalogueCode code, const std::string& text, bool isNew, int& counter) {
        if (!isNew) return;
        names.push_back({level, code, text});
        ++counter;
    }

    void subject(const TransferSubject& node, const ImportPlan::Subject& planned) {
        const CatalogueCode code = childCode(Level::Subject, kNoCode, planned.slot);
        name(Level::Subject, code, node.name, planned.added, added.subjects);
        for (std::size_t t = 0; t < node.topics.size(); ++t)
            topic(code, node.topics[t], planned.topics[t]);
    }

    void topic(CatalogueCode subject, const TransferTopic& node, const ImportPlan::Topic& planned) {
        const CatalogueCode code = childCode(Level::Topic, subject, planned.slot);
        name(Level::Topic, code, node.name, planned.added, added.topics);
        for (std::size_t l = 0; l < node.lessons.size(); ++l)
            lesson(code, node.lessons[l], planned.lessons[l]);
    }

    void lesson(CatalogueCode topic, const TransferLesson& node,
                const ImportPlan::Lesson& planned) {
        const CatalogueCode code = childCode(Level::Lesson, topic, planned.slot);
        name(Level::Lesson, code, node.name, planned.added, added.lessons);
        if (planned.storeText) {
            lessons.push_back({code, *node.text, planned.readAt});
            updatedLessons += !planned.added;
        }
        for (std::size_t k = 0; k < node.tests.size(); ++k)
            test(code, node.tests[k], planned.tests[k]);
    }

    void test(CatalogueCode lesson, const TransferTest& node, const ImportPlan::Test& planned) {
        const CatalogueCode code = childCode(Level::Test, lesson, planned.slot);
        name(Level::Test, code, node.name, planned.added, added.tests);
        if (!planned.store) return;
        TypeTest record = *node.record;
        record.code = code;
        tests.push_back({std::move(record), planned.oldHard, planned.oldReady, planned.readAt});
        updatedTests += !planned.added;
    }
};

const Notice kChangedMeanwhile{"",
                               "база знаний изменилась во время загрузки: её меняет другая "
                               "программа",
                               "", std::nullopt, WinIcon::Stop};

// Updates less those left as another program saved them (a new node cannot be among those:
// its name went into a slot that was still free).
int updatedBut(int updated, const std::vector<CatalogueCode>& kept) {
    return std::max(0, updated - static_cast<int>(kept.size()));
}

}  // namespace

bool applyImport(app::KnowledgeBase& kb, StreamNotices& notices, const TransferBase& file,
                 const ImportPlan& plan, const ImportProgress& progress, ImportDone& done) {
    const int noticesBefore = notices.count();
    auto failed = [&] { return notices.count() != noticesBefore; };
    const Gathered all(file, plan);

    switch (kb.catalogue().addNames(all.names)) {
        case Catalogue::BatchResult::Added:
            break;
        case Catalogue::BatchResult::SlotTaken:
            notices.report(kChangedMeanwhile);
            return false;
        case Catalogue::BatchResult::Failed:
            return false;
    }
    if (failed()) return false;
    done.written = ImportDone::Step::Names;
    done.added = all.added;

    // A store is marked for the compaction at the end (before the append, as an edition's save
    // marks it) only when the batch leaves dead records behind: texts that replace stored ones,
    // or saves left out. Records of new nodes alone, as in an import into an empty directory,
    // leave none, and copying them all a second time would double the writing.
    if (!all.lessons.empty()) {
        if (all.updatedLessons > 0) kb.state().lessonsTouched = true;
        TSpravDict index;
        const bool stored = kb.lessonStore().appendLessons(index, all.lessons, &done.keptLessons);
        if (!done.keptLessons.empty()) kb.state().lessonsTouched = true;
        if (!stored || failed()) return false;
    }
    done.written = ImportDone::Step::Texts;
    done.updated.lessons = updatedBut(all.updatedLessons, done.keptLessons);
    if (progress) progress(plan.lessons, plan.lessons);

    if (!all.tests.empty()) {
        if (all.updatedTests > 0) kb.state().testsTouched = true;
        TSpravDict index;
        const bool stored = kb.testStore().appendTests(index, all.tests, &done.keptTests);
        if (!done.keptTests.empty()) kb.state().testsTouched = true;
        if (!stored || failed()) return false;
    }
    done.written = ImportDone::Step::Tests;
    done.updated.tests = updatedBut(all.updatedTests, done.keptTests);
    return true;
}

}  // namespace klio::kliokb::transfer
