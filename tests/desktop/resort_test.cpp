// The compaction offer at the end of a run: once per run, Yes compacts with the beeps and the
// names shown, No touches nothing, and a failed compaction is reported with the stores whole.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <cerrno>
#include <filesystem>

#include "desktop/ids.h"
#include "desktop/resort_dialog.h"
#include "frame_fixture.h"
#include "gui/codec.h"
#include "kb/lessonstore.h"
#include "kb/stringarray.h"

namespace klio::desktop {
namespace {

namespace fs = std::filesystem;
using testing::KlioFrame;
using testing::ModalWatcher;

// Fails every creation of a file: no temporary store file can be written.
class NoNewFiles final : public kb::Env {
  public:
    int createNew(const kb::Directory&, const std::string&) override {
        errno = EACCES;
        return -1;
    }
};

class ResortTest : public KlioFrame {
  protected:
    void SetUp() override {
        KlioFrame::SetUp();
        if (IsSkipped()) return;
        app->session().kb.catalogue().addSubject(gui::toAnsi(QStringLiteral("Физика")));
        // A lesson saved twice: the store holds one dead record.
        LessonStore lessons = app->session().kb.lessonStore();
        auto index = lessons.loadIndex();
        lessons.appendLesson(index, code::make(0, 0, 0), textToLines("first"));
        lessons.appendLesson(index, code::make(0, 0, 0), textToLines("second"));
        lessons.saveIndex(index);
        state().lessonsTouched = true;
        before = testing::readBytes("urok.txt");
        indexBefore = testing::readBytes("urok.spr");
    }
    std::string before, indexBefore;
};

TEST_F(ResortTest, YesCompactsWithTenBeepsAndTheOfferIsMadeOncePerRun) {
    QString subjectShown;
    ModalWatcher watcher([&](QWidget& top) {
        auto* offer = dynamic_cast<ResortDialog*>(&top);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->text(id::kQuestion),
                  QStringLiteral("Желаете ли Вы оптимизировать данные на диске?"));
        EXPECT_TRUE(offer->control(id::kOk)->isHidden());
        offer->button(id::kYes)->click();
        subjectShown = offer->text(id::kSubjectName);
    });
    MainDialog& d = dialog();
    d.show();
    ASSERT_TRUE(d.close());
    EXPECT_EQ(watcher.titles, (std::vector<QString>{QStringLiteral("Оптимизация данных")}));
    EXPECT_EQ(subjectShown, QStringLiteral("Физика"));
    EXPECT_EQ(beeper.count, 2 * ResortDialog::kBeeps);
    EXPECT_LT(fs::file_size("urok.txt"), before.size());
    EXPECT_FALSE(state().lessonsTouched);
    EXPECT_FALSE(state().testsTouched);

    app->endRun();  // the end of the run asks no second time
    EXPECT_EQ(watcher.titles.size(), 1u);
}

TEST_F(ResortTest, NoLeavesEveryFileAsItWas) {
    ModalWatcher watcher(
        [](QWidget& top) { dynamic_cast<ResortDialog&>(top).button(id::kNo)->click(); });
    app->endRun();  // the message loop ended without the close check: the offer has no parent
    EXPECT_EQ(watcher.titles.size(), 1u);
    EXPECT_EQ(testing::readBytes("urok.txt"), before);
    EXPECT_EQ(testing::readBytes("urok.spr"), indexBefore);
    EXPECT_EQ(beeper.count, 0);
    EXPECT_FALSE(state().lessonsTouched);
}

TEST_F(ResortTest, AFailedCompactionIsReportedInTheDialogAndTheStoreStaysWhole) {
    // The same knowledge base, every file call through a seam that makes no file.
    NoNewFiles failing;
    app::KnowledgeBase failingKb(app::Edition::Desktop, app->session().kb.notices(),
                                 app->session().kb.context().refresh, state(), failing,
                                 testing::openHere());
    Session session{failingKb, state(), messages, beeper, PasswordSetting::load(), {}};
    ResortDialog offer(nullptr, session);
    offer.show();
    offer.compact();
    ASSERT_TRUE(offer.outcome());
    EXPECT_EQ(offer.outcome()->lessons, CompactResult::Failed);
    EXPECT_TRUE(offer.isVisible()) << "the dialog waits for OK";
    EXPECT_FALSE(offer.control(id::kOk)->isHidden());
    EXPECT_TRUE(offer.control(id::kYes)->isHidden());
    EXPECT_TRUE(offer.text(id::kQuestion).contains(QStringLiteral("не удалось")));
    // The box names the file that could not be made, and why.
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_TRUE(messages.seen[0].text.contains(QStringLiteral("urok2.txt")))
        << messages.seen[0].text.toStdString();
    EXPECT_EQ(messages.seen[0].caption, QStringLiteral("Оптимизация данных"));
    EXPECT_EQ(testing::readBytes("urok.txt"), before);
    EXPECT_EQ(testing::readBytes("urok.spr"), indexBefore);
    offer.button(id::kOk)->click();
    EXPECT_FALSE(offer.isVisible());
}

}  // namespace
}  // namespace klio::desktop
