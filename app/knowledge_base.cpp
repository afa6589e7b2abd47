/*
 * Builds one knowledge base from the members declared before the context, so the context can refer
 * to them. It then makes the register and the catalogue in the order the edition's rules ask, and
 * hands the catalogue the register for its lesson marks. Each call for a store makes a new one
 * from the context. Moving to another directory replaces dir_ and takes the run lock there again
 * only when the run held it before.
 */
#include "app/knowledge_base.h"

#include <utility>

namespace klio::app {

KnowledgeBase::KnowledgeBase(Edition edition, Notices& notices, ListRefresh& refresh,
                             ProgramState& state, kb::Env& env, kb::Directory dir)
    : edition_(edition),
      rules_(rulesOf(edition)),
      notices_(notices),
      env_(env),
      dir_(std::move(dir)),
      context_{notices_, refresh, state, rules_.codec, env_, dir_},
      runLock_(env_, dir_) {
    // The edition's rules decide which of the two files is opened first; the catalogue is wired to
    // the register only after both exist.
    if (rules_.registerFirst) {
        journal_.emplace(kRegisterFile, context_);
        catalogue_.emplace(kCatalogueFile, context_);
    } else {
        catalogue_.emplace(kCatalogueFile, context_);
        journal_.emplace(kRegisterFile, context_);
    }
    catalogue_->setLessonMarks(&*journal_);
}

LessonStore KnowledgeBase::lessonStore() const {
    return LessonStore(context_);
}

TestStore KnowledgeBase::testStore() const {
    return TestStore(context_);
}

bool KnowledgeBase::startRun() {
    return kb::startRun(runLock_, env_, dir_);
}

bool KnowledgeBase::moveTo(kb::Directory dir) {
    // The catalogue, the register and the lock name their files through dir_: they follow it.
    const bool running = runLock_.held();
    // Released before dir_ changes, so the lock on the old directory is let go under that
    // directory's path.
    runLock_.release();
    dir_ = std::move(dir);
    return !running || startRun();
}

CompactResult KnowledgeBase::compactStore(StoreKind kind, const CompactionProgress& progress,
                                          std::vector<std::string>* failures) {
    return klio::compactStore(kind, env_, dir_, progress, failures);
}

}  // namespace klio::app
