/*
 * Plans an import without writing anything. A Planner walks the file's tree from the top: for each
 * parent, place matches the children against the catalogue's slots, and then each lesson text and
 * test record is compared with what the store holds to decide what gets written. A node that gets
 * no slot is skipped together with its subtree. The versions read are kept in the plan, so that
 * the writing step can tell whether another program changed an entry since.
 */
#include "kliokb/transfer_plan.h"

#include <algorithm>

#include "common/levels.h"
#include "kb/messages.h"

namespace klio::kliokb::transfer {
namespace {

// Where each of the file's children of one parent is, or will be once the catalogue has added
// it: a name already there keeps its slot, a new one takes the first free slot, as the
// catalogue's add does. A slot of -1: no room, reported.
template <typename FileNode, typename PlanNode>
std::vector<PlanNode> place(Level level, CatalogueCode parent, const std::vector<FileNode>& nodes,
                            const CatalogueImage& image, std::vector<TransferError>& errors) {
    // Each placed node's name is written into this copy, so no later new sibling takes the same
    // free slot, and a name repeated in the file matches the earlier one. Example: slots ["A", "",
    // "B", ""] and file [C, A, D] give C slot 1 (added), A slot 0, and D slot 3 (added).
    std::vector<std::string> names(slotCount(level));
    for (int slot = 0; slot < slotCount(level); ++slot)
        names[slot] = image.name(level, childCode(level, parent, slot));
    std::vector<PlanNode> placed(nodes.size());
    bool full = false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto at = std::find(names.begin(), names.end(), nodes[i].name);
        placed[i].added = at == names.end();
        if (placed[i].added) at = std::find(names.begin(), names.end(), std::string());
        if (at == names.end()) {
            placed[i].slot = -1;
            // Once is enough: every later new sibling has no room either.
            if (!full) errors.push_back({nodes[i].line, kbmsg::noFreeSlot(level).tmText});
            full = true;
            continue;
        }
        *at = nodes[i].name;
        placed[i].slot = static_cast<int>(at - names.begin());
    }
    return placed;
}

// Flags are compared only as set or not set, so any nonzero values count as equal; texts are
// compared line by line.
bool sameTest(const TypeTest& stored, const TypeTest& wanted) {
    return stored.task.lines() == wanted.task.lines() &&
           stored.answer.lines() == wanted.answer.lines() &&
           stored.hint.lines() == wanted.hint.lines() && stored.time == wanted.time &&
           (stored.hard != 0) == (wanted.hard != 0) && (stored.ready != 0) == (wanted.ready != 0);
}

class Planner {
  public:
    Planner(const StoredBase& base, std::vector<TransferError>& errors)
        : base_(base), errors_(errors) {}

    ImportPlan run(const TransferBase& file) {
        plan_.subjects = place<TransferSubject, ImportPlan::Subject>(
            Level::Subject, kNoCode, file.subjects, base_.catalogue(), errors_);
        for (std::size_t s = 0; s < file.subjects.size(); ++s)
            subject(file.subjects[s], plan_.subjects[s]);
        return std::move(plan_);
    }

  private:
    void subject(const TransferSubject& node, ImportPlan::Subject& planned) {
        if (planned.slot < 0) return;
        plan_.added.subjects += planned.added;
        const CatalogueCode code = childCode(Level::Subject, kNoCode, planned.slot);
        planned.topics = place<TransferTopic, ImportPlan::Topic>(Level::Topic, code, node.topics,
                                                                 base_.catalogue(), errors_);
        for (std::size_t t = 0; t < node.topics.size(); ++t)
            topic(code, node.topics[t], planned.topics[t]);
    }

    void topic(CatalogueCode subject, const TransferTopic& node, ImportPlan::Topic& planned) {
        if (planned.slot < 0) return;
        plan_.added.topics += planned.added;
        const CatalogueCode code = childCode(Level::Topic, subject, planned.slot);
        planned.lessons = place<TransferLesson, ImportPlan::Lesson>(
            Level::Lesson, code, node.lessons, base_.catalogue(), errors_);
        for (std::size_t l = 0; l < node.lessons.size(); ++l)
            lesson(code, node.lessons[l], planned.lessons[l]);
    }

    void lesson(CatalogueCode topic, const TransferLesson& node, ImportPlan::Lesson& planned) {
        // Counted before the slot check, so the total that progress reports includes unplaced
        // lessons under placed topics.
        ++plan_.lessons;
        if (planned.slot < 0) return;
        plan_.added.lessons += planned.added;
        const CatalogueCode code = childCode(Level::Lesson, topic, planned.slot);
        if (node.text) {
            StoredLesson stored = base_.lesson(code);
            // A text is written when the store has none or its lines differ; an identical text
            // leaves the lesson out of the batch.
            planned.storeText = !stored.text || stored.text->lines() != node.text->lines();
            // Kept only for a text that is written (it holds the stored text's bytes).
            if (planned.storeText) planned.readAt = std::move(stored.version);
            // Only nodes that were already there count as updates; a new node's text belongs to
            // its addition.
            plan_.updated.lessons += planned.storeText && !planned.added;
        }
        planned.tests = place<TransferTest, ImportPlan::Test>(Level::Test, code, node.tests,
                                                              base_.catalogue(), errors_);
        for (std::size_t k = 0; k < node.tests.size(); ++k)
            test(code, node.tests[k], planned.tests[k]);
    }

    void test(CatalogueCode lesson, const TransferTest& node, ImportPlan::Test& planned) {
        if (planned.slot < 0) return;
        plan_.added.tests += planned.added;
        // A test named without a record adds only its name.
        if (!node.record) return;
        StoredTest stored = base_.test(childCode(Level::Test, lesson, planned.slot));
        planned.oldHard = stored.keyHard;
        planned.oldReady = stored.keyReady;
        // The stored record is compared under the flags its index entry is keyed by, which may
        // differ from the record's own. A test with no stored record is always written.
        if (stored.record) {
            TypeTest asKeyed = *stored.record;
            asKeyed.hard = stored.keyHard;
            asKeyed.ready = stored.keyReady;
            planned.store = !sameTest(asKeyed, *node.record);
        } else {
            planned.store = true;
        }
        if (planned.store) planned.readAt = std::move(stored.version);
        plan_.updated.tests += planned.store && !planned.added;
    }

    const StoredBase& base_;
    std::vector<TransferError>& errors_;
    ImportPlan plan_;
};

}  // namespace

ImportPlan planImport(const TransferBase& file, const StoredBase& base,
                      std::vector<TransferError>& errors) {
    return Planner(base, errors).run(file);
}

}  // namespace klio::kliokb::transfer
