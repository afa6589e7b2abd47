#include "app/knowledge_base.h"

namespace klio::app {

KnowledgeBase::KnowledgeBase(Edition edition, Notices& notices, ListRefresh& refresh,
                             ProgramState& state)
    : edition_(edition),
      rules_(rulesOf(edition)),
      notices_(notices),
      context_{notices_, refresh, state, rules_.codec} {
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
    return LessonStore(context_.notices, context_.state, context_.codec);
}

TestStore KnowledgeBase::testStore() const {
    return TestStore(context_.notices, context_.state, context_.codec);
}

}  // namespace klio::app
