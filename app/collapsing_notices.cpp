/*
 * Passes notices on to a target and drops repeats while a Scope lives. Nested scopes share one
 * list, and only the outermost scope's end clears it.
 */
#include "app/collapsing_notices.h"

#include <algorithm>

namespace klio::app {

void CollapsingNotices::report(const Notice& notice) {
    if (collapsing_) {
        if (std::find(shownInScope_.begin(), shownInScope_.end(), notice) != shownInScope_.end())
            return;
        shownInScope_.push_back(notice);
    }
    target_.report(notice);
}

CollapsingNotices::Scope::Scope(CollapsingNotices& notices)
    : notices_(notices), outer_(!notices.collapsing_) {
    notices_.collapsing_ = true;
}

CollapsingNotices::Scope::~Scope() {
    if (!outer_) return;
    notices_.collapsing_ = false;
    notices_.shownInScope_.clear();
}

}  // namespace klio::app
