#pragma once
// Where a command writes: its result on `out`, messages and progress on `err`. Everything is
// UTF-8; the knowledge base's code-page-866 texts are converted on the way out.

#include <ostream>

#include "common/notices.h"

namespace klio::kliokb {

struct Io {
    std::ostream& out;
    std::ostream& err;
    // Standard error is a terminal: long work may show a progress line there.
    bool progressShown = false;
};

// The data layer's failures as lines on standard error, "kliokb: " and the message; counts them
// so that a command can tell that something went wrong.
class StreamNotices final : public Notices {
  public:
    explicit StreamNotices(std::ostream& err) : err_(err) {}
    void report(const Notice& notice) override;
    int count() const { return count_; }

  private:
    std::ostream& err_;
    int count_ = 0;
};

}  // namespace klio::kliokb
