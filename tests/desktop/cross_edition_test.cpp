// One knowledge-base directory, both editions: a lesson and a test written in klio's authoring
// dialogs load unchanged into kliodos's editors (their drafts, in code page 866), and the reverse.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPlainTextEdit>

#include "app/lesson_draft.h"
#include "app/test_draft.h"
#include "common/codepage.h"
#include "desktop/ids.h"
#include "desktop/make_test.h"
#include "desktop/make_urok.h"
#include "desktop/test_ids.h"
#include "frame_fixture.h"
#include "tests/support/kb_content.h"
#include "tests/support/recorders.h"

namespace klio::desktop {
namespace {

const QString kLesson = QStringLiteral("Линза собирает лучи.\nЁлка\tи ёж.");
const QString kTask = QStringLiteral("Что собирает линза?\nОдно слово.");
const QString kAnswer = QStringLiteral("Лучи");
const QString kHint = QStringLiteral("На Л");
// kliodos keeps the tab: only klio's lesson dialog stores it as a blank.
const char* const kLessonAsStored = "Линза собирает лучи.\r\nЁлка и ёж.";

// A second, text-edition knowledge base with its own recorders and state is opened over the same
// directory as klio's session. Each edition reads what the other wrote through its own drafts.
class CrossEdition : public testing::KlioFrame {
  protected:
    void SetUp() override {
        KlioFrame::SetUp();
        // The check is for no app, because a skipped KlioFrame::SetUp leaves none.
        if (!app) return;
        lesson = testing::makeLesson(app->session().kb);
        const int slot = app->session().kb.catalogue().addTest(lesson, "Q1");
        // The test's code keeps the lesson's code above the low four bits and puts the slot
        // returned by addTest into them.
        test = static_cast<CatalogueCode>((lesson & 0xFFF0) | slot);
        kliodos =
            std::make_unique<app::KnowledgeBase>(app::Edition::Text, textNotices, textRefresh,
                                                 textState, kb::systemEnv(), testing::openHere());
    }
    void TearDown() override {
        // The kliodos base is released before KlioFrame::TearDown destroys the app and removes the
        // directory it reads.
        kliodos.reset();
        KlioFrame::TearDown();
    }
    std::string oem(const char* utf8) { return cp::utf8ToCp866(utf8); }
    std::string oem(const QString& text) { return cp::utf8ToCp866(text.toStdString()); }

    CatalogueCode lesson = kNoCode;
    CatalogueCode test = kNoCode;
    testing::RecordingNotices textNotices;
    testing::RecordingRefresh textRefresh;
    ProgramState textState;
    std::unique_ptr<app::KnowledgeBase> kliodos;
};

TEST_F(CrossEdition, WrittenInKlioOpensInKliodos) {
    state().currentCode = lesson;
    {
        // Each dialog is a scoped local, shown so that clicking OK saves the draft before the
        // dialog is destroyed.
        MakeUrok d(app->session(), &dialog());
        d.controlAs<QPlainTextEdit>(id::kLessonText)->setPlainText(kLesson);
        d.show();
        d.button(id::kOk)->click();
    }
    state().currentCode = test;
    {
        MakeTest d(app->session(), &dialog());
        d.controlAs<QPlainTextEdit>(id::kTestTask)->setPlainText(kTask);
        d.controlAs<QPlainTextEdit>(id::kTestAnswer)->setPlainText(kAnswer);
        d.controlAs<QPlainTextEdit>(id::kTestHint)->setPlainText(kHint);
        d.setText(id::kTestTime, QStringLiteral("45"));
        d.setChecked(id::kTestReady, true);
        d.show();
        d.button(id::kOk)->click();
    }
    // kliodos reads the lesson in code page 866, with CRLF line ends and the tab turned into a
    // blank.
    EXPECT_EQ(app::LessonDraft(*kliodos, lesson).text(), oem(kLessonAsStored));
    const app::TestDraft draft(*kliodos, test);
    // The task's two lines come back joined by CRLF.
    EXPECT_EQ(linesToText(draft.record().task), oem("Что собирает линза?\r\nОдно слово."));
    EXPECT_EQ(linesToText(draft.record().answer), oem(kAnswer));
    EXPECT_EQ(linesToText(draft.record().hint), oem(kHint));
    EXPECT_EQ(draft.timeText(), "45");
    EXPECT_EQ(draft.record().ready, 1);
    EXPECT_EQ(draft.record().hard, 0);
    // kliodos loaded both drafts without a single notice.
    EXPECT_TRUE(textNotices.seen.empty());
}

TEST_F(CrossEdition, WrittenInKliodosOpensInKlio) {
    {
        app::LessonDraft draft(*kliodos, lesson);
        // The draft is given "\n" line ends and a tab.
        ASSERT_TRUE(draft.save(oem("Линза собирает лучи.\nЁлка\tи ёж.")));
        app::TestDraft testDraft(*kliodos, test);
        ASSERT_EQ(testDraft.save({.time = "45",
                                  .hard = true,
                                  .ready = true,
                                  .task = oem(kTask),
                                  .answer = oem(kAnswer),
                                  .hint = oem(kHint)}),
                  app::TestDraft::Save::Saved);
    }
    state().currentCode = lesson;
    // klio shows the text exactly as kLesson, with the tab and "\n" restored. Nothing needs to be
    // shown for the check, because the dialog is only constructed.
    EXPECT_EQ(MakeUrok(app->session(), &dialog()).text(id::kLessonText), kLesson);
    state().currentCode = test;
    const MakeTest d(app->session(), &dialog());
    EXPECT_EQ(d.text(id::kTestTask), kTask);
    EXPECT_EQ(d.text(id::kTestAnswer), kAnswer);
    EXPECT_EQ(d.text(id::kTestHint), kHint);
    EXPECT_EQ(d.text(id::kTestTime), QStringLiteral("45"));
    EXPECT_TRUE(d.isChecked(id::kTestReady));
    EXPECT_TRUE(d.isChecked(id::kTestHard));
}

}  // namespace
}  // namespace klio::desktop
