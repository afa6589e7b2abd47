#pragma once
// Study mode: which lessons to show for the current choice — the chosen lesson, or every lesson
// with a text of the chosen topic, or of every topic of the chosen subject, in slot order.

#include <vector>

#include "app/knowledge_base.h"

namespace klio::app {

struct StudyPlan {
    enum class Refusal {
        None,
        NotReady,  // the chosen lesson has no text (or, in the text edition, a test is chosen too)
        NothingChosen  // not even a subject
    };
    Refusal refusal = Refusal::None;
    std::vector<CatalogueCode> lessons;
};

// A lesson is ready when its record can be read; lessons without one are skipped in a topic or
// a subject.
StudyPlan planStudy(KnowledgeBase& kb, CatalogueCode chosen);

}  // namespace klio::app
