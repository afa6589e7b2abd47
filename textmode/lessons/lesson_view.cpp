#include "textmode/lessons/lesson_view.h"

#include "app/answer_check.h"
#include "app/origin_text.h"
#include "textmode/lessons/texts.h"

namespace klio::textmode {

using namespace tui;

namespace {

// Panes sit flat inside the viewer: no frame icons, no shadow.
void flatten(TTextPane& pane) {
    pane.flags = 0;
    pane.setState(sfShadow, false);
}

// A text goes into a pane whole or not at all.
void writeIfFits(TTerminal& terminal, const std::string& text) {
    if (terminal.canInsert(text.size())) terminal.write(text);
}

}  // namespace

TLessonView::TLessonView(const TRect& bounds, std::string title, Session& session)
    : TDialog(bounds, std::move(title)) {
    flags = 0;
    const CatalogueCode current = session.state().currentCode;
    Catalogue& catalogue = session.catalogue();

    insert(std::make_unique<TButton>(TRect(34, 20, 42, 22), "O~k~", cmOK, TButton::bfDefault));

    auto headerPane = std::make_unique<TTextPane>(TRect(5, 1, 74, 5), cp866("Заглавие"), 0, header_,
                                                  kHeaderSize, 0);
    flatten(*headerPane);
    insert(std::move(headerPane));

    const LessonStore store = session.lessonStore();

    writeIfFits(*header_,
                app::originText(catalogue, session.codec(), current, app::Origin::AlignedTopic));

    auto lessonPane = std::make_unique<TTextPane>(TRect(5, 5, 74, 20),
                                                  cp866("Урок : ") + catalogue.lessonName(current),
                                                  0, lesson_, kLessonSize, 1);
    flatten(*lessonPane);
    // The text pane takes the keys, so that the arrows and PgDn scroll the lesson.
    TTextPane* pane = insert(std::move(lessonPane));
    pane->select();

    // A test chosen beside the lesson names no lesson: the whole code is the key.
    if (code::test(current) == code::kNone) {
        if (const auto lines = store.lessonText(current))
            writeIfFits(*lesson_, app::linesForDisplay(*lines, "\n"));
    }
    lesson_->scrollTo(0, 0);
}

}  // namespace klio::textmode
