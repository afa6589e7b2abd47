// The study procedure: one lesson, a topic's lessons or a subject's lessons, one viewer after
// another.

#include "kb/lessonstore.h"
#include "textmode/lessons/lesson_view.h"
#include "textmode/lessons/texts.h"

namespace klio::textmode {

using namespace tui;
using lessons::attention;

namespace {

constexpr int kSlots = 15;

class Study {
  public:
    explicit Study(Session& session)
        : session_(session), store_(session.notices, session.state, TextCodec::identity()) {}

    // A lesson is ready when its whole code is indexed and its record reads back.
    bool ready(CatalogueCode c) const {
        return code::test(c) == code::kNone && store_.lessonText(c).has_value();
    }

    // Shows the lesson named by currentCode; false when the input has ended.
    bool show() {
        TLessonView view(TRect(0, 0, 80, 23), lessons::cp866("Изучение"), session_);
        return TProgram::application()->desktop()->execView(view) != cmInputClosed;
    }

    // Every ready lesson of the chosen topic, in slot order.
    bool showTopic() {
        CatalogueCode& current = session_.state.currentCode;
        for (int l = 0; l < kSlots; ++l) {
            current = code::make(code::subject(current), code::topic(current), l);
            if (ready(current) && !show()) return false;
        }
        return true;
    }

    void run() {
        CatalogueCode& current = session_.state.currentCode;
        const CatalogueCode chosen = current;
        if (code::lesson(chosen) != code::kNone) {
            if (!ready(chosen))
                session_.notices.report(attention("Этот урок пока не готов к встрече с Вами"));
            else
                show();
        } else if (code::topic(chosen) != code::kNone) {
            showTopic();
        } else if (code::subject(chosen) != code::kNone) {
            for (int t = 0; t < kSlots; ++t) {
                current = code::make(code::subject(chosen), t);
                if (!showTopic()) break;
            }
        }
        current = chosen;
        if (chosen == kNoCode)
            session_.notices.report(attention("А не выбрали бы Вы хоть что-нибудь, а?"));
    }

  private:
    Session& session_;
    LessonStore store_;
};

}  // namespace

void runStudy(Session& session) {
    if (!TProgram::application()) return;
    Study(session).run();
}

}  // namespace klio::textmode
