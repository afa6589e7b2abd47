#pragma once
// The lesson viewer of the study mode: the subject and topic names above, the lesson text below.
// Nothing is written.

#include <string>

#include "textmode/session.h"
#include "tui/tui.h"

namespace klio::textmode {

class TLessonView : public tui::TDialog {
  public:
    static constexpr std::size_t kHeaderSize = 500;
    static constexpr std::size_t kLessonSize = 30000;

    // Shows the lesson named by the session's currentCode; `title` is 866 text.
    TLessonView(const tui::TRect& bounds, std::string title, Session& session);

    tui::TTerminal* header() const { return header_; }
    tui::TTerminal* lesson() const { return lesson_; }

  private:
    tui::TTerminal* header_ = nullptr;
    tui::TTerminal* lesson_ = nullptr;
};

}  // namespace klio::textmode
