#pragma once
// Notices that can be told to pass each distinct notice on only once for a while: listing a level
// reads one name per slot, and an unreadable file would otherwise bring up fifteen equal boxes.

#include <vector>

#include "common/notices.h"

namespace klio::app {

class CollapsingNotices final : public Notices {
  public:
    // Passes every notice on to `target`, which must outlive this object.
    explicit CollapsingNotices(Notices& target) : target_(target) {}

    void report(const Notice& notice) override;

    // While a Scope lives, a notice equal to one already passed on in it is dropped.
    class Scope {
      public:
        explicit Scope(CollapsingNotices& notices);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        CollapsingNotices& notices_;
        bool outer_;
    };

  private:
    Notices& target_;
    bool collapsing_ = false;
    std::vector<Notice> shownInScope_;
};

}  // namespace klio::app
