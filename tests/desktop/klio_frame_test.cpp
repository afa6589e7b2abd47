// klio's frame offscreen: the start, the main dialog's layout and states, the password, Esc,
// help, the About box, the close check and the data layer's notices and list refresh.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>

#include "app/lesson_files.h"
#include "common/codepage.h"
#include "desktop/about_box.h"
#include "desktop/help_window.h"
#include "desktop/ids.h"
#include "desktop/resources.h"
#include "frame_fixture.h"
#include "gui/codec.h"
#include "gui/fonts.h"

namespace klio::desktop {
namespace {

namespace fs = std::filesystem;
using testing::KlioFrame;
using testing::ModalWatcher;
using testing::typeInto;
using Lock = MainDialog::Lock;

// Every mode radio button; the start test checks that none of them is checked yet.
constexpr int kModes[] = {id::kModeDevelopment, id::kModeStudy, id::kModeSelfTest, id::kModeRating,
                          id::kModeExternal};
// These controls are disabled while the dialog is locked and enabled once it is unlocked;
// kModeDevelopment is among them, while the other four modes belong to kLockedOnly.
constexpr int kDevelopmentOnly[] = {id::kAdd, id::kDelete, id::kRename, id::kModeDevelopment,
                                    id::kTestButton};
// These controls are enabled while the dialog is locked and disabled after a successful unlock,
// the mirror of kDevelopmentOnly; the password test checks both sides after its loop.
constexpr int kLockedOnly[] = {id::kPasswordButton, id::kModeStudy, id::kModeSelfTest,
                               id::kModeRating, id::kModeExternal};

// The fixture starts the program in the working directory, so both data files must already exist
// there at the fixed sizes that the Catalogue and Register constants give, with no catalogue code
// and no student chosen.
TEST_F(KlioFrame, StartMakesBothFilesAndShowsTheLockedDialogAtItsResourceSize) {
    EXPECT_EQ(fs::file_size("predmets.txt"), Catalogue::kFileSize);
    EXPECT_EQ(fs::file_size("jurnal.txt"), Register::kFileSize);
    EXPECT_EQ(state().currentCode, kNoCode);
    EXPECT_EQ(state().currentStudent, kNoStudent);

    MainDialog& d = dialog();
    // The caption, then the knowledge base open.
    EXPECT_EQ(d.windowTitle(),
              QStringLiteral("ИНСТРУМЕНТАЛЬНО-ИСПОЛНИТЕЛЬНАЯ СИСТЕМА ОБУЧЕНИЯ И ТЕСТИРОВАНИЯ — ") +
                  QDir::currentPath());
    // Expected geometry is converted from the resource's dialog-unit coordinates through
    // DialogUnits of that font, so the comparison uses the same unit conversion that the layout is
    // expected to use.
    const gui::DialogUnits units(gui::dialogFont(QStringLiteral("Courier New Cyr"), 10));
    EXPECT_EQ(d.size(), units.size(308, 229));
    // Equal minimum and maximum sizes mean the dialog cannot be resized, and the missing maximize
    // hint removes that button as well.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Each control in the kMainDialog spec must sit exactly at its converted rectangle; streaming
    // the control id into the failure message shows which control is off.
    for (const gui::ControlSpec& c : kMainDialog.controls) {
        QRect expected = units.rect(c.x, c.y, c.width, c.height);
        // The list is shortened to whole rows (see the dialog layer's tests).
        if (c.id == id::kList) expected.setHeight(d.control(c.id)->height());
        EXPECT_EQ(d.control(c.id)->geometry(), expected) << c.id;
    }
    // The spaces around these captions are part of the expected text and must survive the resource
    // loading.
    EXPECT_EQ(d.text(id::kReport), QStringLiteral(" ЖУРНАЛ УСПЕВАЕМОСТИ "));
    EXPECT_EQ(d.text(id::kModeExternal), QStringLiteral("  Работа с внешними программами"));

    // At start the dialog is locked: development-only controls are disabled, no mode is checked,
    // the test and password fields are hidden, the list is empty and no message has been shown.
    EXPECT_EQ(d.lock(), Lock::Locked);
    for (int id : kDevelopmentOnly) EXPECT_FALSE(d.control(id)->isEnabled()) << id;
    for (int id : kLockedOnly) EXPECT_TRUE(d.control(id)->isEnabled()) << id;
    for (int id : kModes) EXPECT_FALSE(d.isChecked(id)) << id;
    EXPECT_TRUE(d.control(id::kTestField)->isHidden());
    EXPECT_TRUE(d.control(id::kPasswordField)->isHidden());
    EXPECT_EQ(d.listBox(id::kList)->count(), 0);
    EXPECT_TRUE(messages.seen.empty());
}

// The wrong password runs first and the unlocking one second, on the same dialog, so the state
// checked after the loop is the unlocked one.
TEST_F(KlioFrame, TheSixthCharacterOfThePasswordDecides) {
    struct Case {
        const char* typed;
        Lock after;
    };
    for (const Case& c : {Case{"123456", Lock::Locked}, Case{"529471", Lock::Unlocked}}) {
        MainDialog& d = dialog();
        // A row is added before pressing the button so the test can see that asking for the
        // password empties the list.
        d.listBox(id::kList)->addItem(QStringLiteral("строка"));
        d.button(id::kPasswordButton)->click();
        EXPECT_EQ(d.lock(), Lock::PasswordAsked);
        EXPECT_EQ(d.listBox(id::kList)->count(), 0);
        EXPECT_TRUE(d.edit(id::kPasswordField)->text().isEmpty());
        // The password field starts empty and shows masked characters.
        EXPECT_EQ(d.edit(id::kPasswordField)->echoMode(), QLineEdit::Password);

        const QString typed = QString::fromLatin1(c.typed);
        // Typing is split after five characters to show that nothing is decided until the sixth
        // arrives; after the sixth character the field is hidden and emptied whether or not the
        // password matched.
        typeInto(d.edit(id::kPasswordField), typed.left(5));
        EXPECT_EQ(d.lock(), Lock::PasswordAsked) << c.typed << ": five characters change nothing";
        EXPECT_EQ(d.edit(id::kPasswordField)->text(), typed.left(5));
        typeInto(d.edit(id::kPasswordField), typed.mid(5));
        EXPECT_EQ(d.lock(), c.after) << c.typed;
        EXPECT_TRUE(d.control(id::kPasswordField)->isHidden()) << c.typed;
        EXPECT_TRUE(d.edit(id::kPasswordField)->text().isEmpty()) << c.typed;
    }
    // After the loop the dialog is unlocked: the development controls are enabled, the locked-only
    // ones are disabled, development mode is checked and the test field is shown.
    MainDialog& d = dialog();
    for (int id : kDevelopmentOnly) EXPECT_TRUE(d.control(id)->isEnabled()) << id;
    for (int id : kLockedOnly) EXPECT_FALSE(d.control(id)->isEnabled()) << id;
    EXPECT_TRUE(d.isChecked(id::kModeDevelopment));
    EXPECT_FALSE(d.control(id::kTestField)->isHidden());
    // Unlocking sets workMode to development without OK being pressed, and a wrong password
    // produces no message at all.
    EXPECT_EQ(state().workMode, kModeDevelopment);
    EXPECT_TRUE(messages.seen.empty()) << "a wrong password is not reported";
}

// The dialog is unlocked first so that the reset is seen undoing it.
TEST_F(KlioFrame, ResetLocksAgainChecksStudyAndClearsEveryChoice) {
    MainDialog& d = dialog();
    d.button(id::kPasswordButton)->click();
    typeInto(d.edit(id::kPasswordField), QStringLiteral("529471"));
    ASSERT_EQ(d.lock(), Lock::Unlocked);
    for (int field : {id::kSubjectField, id::kTopicField, id::kGroupField, id::kImportField})
        d.edit(field)->setText(QStringLiteral("имя"));
    // These choices are written straight into the state so the reset has non-empty values to
    // clear; importIndex must end as kNoImport.
    state().currentCode = code::make(1, 2);
    state().currentStudent = student::make(3, 4);
    state().importIndex = 2;

    // Reset relocks the dialog, moves the checked mode from development to study, empties the name
    // fields and clears every choice in the state.
    d.button(id::kReset)->click();
    EXPECT_EQ(d.lock(), Lock::Locked);
    EXPECT_TRUE(d.isChecked(id::kModeStudy));
    EXPECT_FALSE(d.isChecked(id::kModeDevelopment));
    EXPECT_EQ(state().workMode, kModeStudy);
    for (int field : {id::kSubjectField, id::kTopicField, id::kGroupField, id::kImportField})
        EXPECT_TRUE(d.edit(field)->text().isEmpty()) << field;
    EXPECT_EQ(state().currentCode, kNoCode);
    EXPECT_EQ(state().currentStudent, kNoStudent);
    EXPECT_EQ(state().importIndex, kNoImport);
    for (int id : kLockedOnly) EXPECT_TRUE(d.control(id)->isEnabled()) << id;
}

TEST_F(KlioFrame, EscClearsTheCurrentFieldAndItsLevelAndBelowAndNeverCloses) {
    struct Case {
        int field;
        CatalogueCode code;
        StudentCode student;
        int importIndex;
    };
    const CatalogueCode chosen = code::make(1, 2, 3, 4);
    const StudentCode pupil = student::make(5, 6);
    const Case cases[] = {
        {id::kSubjectField, kNoCode, pupil, 7},
        {id::kTopicField, code::make(1), pupil, 7},
        {id::kLessonField, code::make(1, 2), pupil, 7},
        {id::kTestField, code::make(1, 2, 3), pupil, 7},
        {id::kGroupField, chosen, kNoStudent, 7},
        {id::kStudentField, chosen, student::make(5), 7},
        {id::kImportField, chosen, pupil, kNoImport},
        {0, chosen, pupil, 7},
    };
    MainDialog& d = dialog();
    d.show();
    // The full choice is restored before each case, so no case depends on the one before it.
    for (const Case& c : cases) {
        state().currentField = c.field;
        state().currentCode = chosen;
        state().currentStudent = pupil;
        state().importIndex = 7;
        // The subject field is filled every time so the test can check that Esc leaves fields
        // other than the current one untouched.
        d.edit(id::kSubjectField)->setText(QStringLiteral("Математика"));
        if (c.field) d.edit(c.field)->setText(QStringLiteral("имя"));
        // Esc always goes to the subject field, yet the expected clearing follows
        // state().currentField, so the focus does not pick the field.
        QTest::keyClick(d.edit(id::kSubjectField), Qt::Key_Escape);
        EXPECT_EQ(state().currentCode, c.code) << c.field;
        EXPECT_EQ(state().currentStudent, c.student) << c.field;
        EXPECT_EQ(state().importIndex, c.importIndex) << c.field;
        if (c.field) {
            EXPECT_TRUE(d.edit(c.field)->text().isEmpty()) << c.field;
        }
        if (c.field != id::kSubjectField) {
            EXPECT_FALSE(d.edit(id::kSubjectField)->text().isEmpty()) << c.field;
        }
        // Esc never closes the main dialog.
        EXPECT_TRUE(d.isVisible()) << c.field;
    }
}

// Here the fixture's workMode starts as development; OK with no mode checked leaves that value
// unchanged and shows no message.
TEST_F(KlioFrame, OkWithNoModeCheckedDoesNothing) {
    MainDialog& d = dialog();
    d.show();
    d.button(id::kOk)->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(messages.seen.empty());
    EXPECT_EQ(state().workMode, kModeDevelopment);
}

TEST_F(KlioFrame, TheCloseCheckAsksAndNoKeepsTheProgramRunning) {
    // Files that look like run temporaries are written into the knowledge base beforehand, so the
    // test can show that closing leaves them in place.
    testing::writeBytes("TMP1.$$$", "lesson");
    testing::writeBytes("TMP12.$$$", "lesson");
    testing::writeBytes("keep.txt", "other");
    MainDialog& d = dialog();
    d.show();
    d.edit(id::kSubjectField)->setText(QStringLiteral("Физика"));
    state().currentCode = code::make(2);

    // messages.answers queues replies for the recorded message box; No makes close() return false
    // and keeps the dialog shown.
    messages.answers = {gui::Answer::No};
    EXPECT_FALSE(d.close());
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(messages.seen.size(), 1u);
    const gui::Message& asked = messages.seen[0];
    EXPECT_EQ(asked.text,
              QStringLiteral("Вы действительно хотите завершить выполнение этой программы ?"));
    EXPECT_EQ(asked.caption, QStringLiteral("Подтверждение"));
    EXPECT_EQ(asked.icon, WinIcon::Question);
    EXPECT_EQ(asked.buttons, gui::Buttons::YesNo);
    // Declining the close leaves the fields and the choice exactly as they were.
    EXPECT_EQ(d.edit(id::kSubjectField)->text(), QStringLiteral("Физика"));
    EXPECT_EQ(state().currentCode, code::make(2));
    EXPECT_TRUE(fs::exists("TMP1.$$$"));

    // Yes closes the dialog.
    messages.answers = {gui::Answer::Yes};
    EXPECT_TRUE(d.close());
    EXPECT_FALSE(d.isVisible());
    // Files of that name in the knowledge base are not the run's: they stay.
    EXPECT_TRUE(fs::exists("TMP1.$$$"));
    EXPECT_TRUE(fs::exists("TMP12.$$$"));
    EXPECT_TRUE(fs::exists("keep.txt"));
    // The two messages are the two confirmation questions; a third message would be the compaction
    // offer, which does not come because nothing was changed.
    EXPECT_EQ(messages.seen.size(), 2u) << "nothing touched: no compaction offer";
}

TEST_F(KlioFrame, F1AnywhereOpensOneHelpWindowWithTheKnowledgeBasesGuide) {
    // The guide is written in code page 866 with CRLF line ends; the window must show it decoded,
    // with plain newlines.
    testing::writeBytes("klio-help.txt", cp::utf8ToCp866("Руководство: ёлка\r\nвторая строка\r\n"));
    MainDialog& d = dialog();
    d.show();
    QString shown;
    // The watcher runs this handler on each modal top-level window that opens; a single recorded
    // title afterwards proves that the F1 pressed inside the help window opened no second one.
    ModalWatcher watcher([&](QWidget& top) {
        auto* help = dynamic_cast<HelpWindow*>(&top);
        ASSERT_NE(help, nullptr);
        shown = help->text(id::kGuide);
        // F1 inside the help window opens no second one.
        QTest::keyClick(help->control(id::kGuide), Qt::Key_F1);
        QTest::keyClick(help, Qt::Key_Escape);
    });
    QTest::keyClick(d.edit(id::kTopicField), Qt::Key_F1);
    EXPECT_EQ(watcher.titles, (std::vector<QString>{QStringLiteral("Руководство пользователя")}));
    // Decoding turns the 866 bytes back into ё and each CRLF into a single newline.
    EXPECT_EQ(shown, QStringLiteral("Руководство: ёлка\nвторая строка\n"));
    EXPECT_TRUE(d.isVisible()) << "Esc closes the help, not the main dialog";
}

// loadGuide tries the candidate paths in order and returns the first one it can read; when none
// can be read, it returns a notice that names klio-help.txt. The directory name carries the
// process id so parallel runs do not share it.
TEST(HelpWindowTest, TheFirstReadableGuideIsShownElseANotice) {
    const fs::path dir = fs::temp_directory_path() / ("klio-help-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    testing::writeBytes((dir / "installed.txt").string(), cp::utf8ToCp866("Установленное"));
    EXPECT_EQ(HelpWindow::loadGuide({dir / "missing.txt", dir / "installed.txt"}),
              QStringLiteral("Установленное"));
    EXPECT_TRUE(
        HelpWindow::loadGuide({dir / "missing.txt"}).contains(QStringLiteral("klio-help.txt")));
    fs::remove_all(dir);
}

TEST(AboutBoxTest, NamesTheSystemAndEnterClosesItWhereverTheFocusIs) {
    AboutBox about(nullptr);
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе"));
    EXPECT_EQ(about.text(145), QStringLiteral("система обучения и"));
    about.setFocus();  // on no button: the default one below the visible area takes Enter
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    // Enter accepts the box, so result() reports Accepted rather than Rejected.
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(KlioFrame, TheDataLayersNoticesAndRefreshReachTheBoxAndTheList) {
    QListWidget* list = dialog().listBox(id::kList);
    // Eight empty rows are put in first so the data layer's refresh has a row 0 to write into.
    for (int i = 0; i < 8; ++i) list->addItem(QString());
    const std::string name = gui::toAnsi(QStringLiteral("Ёмкости"));
    // addSubject returns slot 0 for the first subject, and its refresh writes the decoded name
    // into row 0 and selects that row.
    ASSERT_EQ(app->session().kb.catalogue().addSubject(name), 0);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Ёмкости"));
    EXPECT_EQ(list->currentRow(), 0) << "the added row is selected";

    app->session().kb.catalogue().addSubject(name);  // a duplicate: reported, nothing written
    // The duplicate is reported through the recorded box with an Ok button only, and row 1 stays
    // empty because nothing was written.
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_FALSE(messages.seen[0].text.isEmpty());
    EXPECT_EQ(messages.seen[0].buttons, gui::Buttons::Ok);
    EXPECT_TRUE(list->item(1)->text().isEmpty());

    // Removing slot 0 empties its row through the same refresh path.
    app->session().kb.catalogue().remove(Level::Subject, code::make(0));
    EXPECT_TRUE(list->item(0)->text().isEmpty()) << "a deleted slot's row is emptied";
}

}  // namespace
}  // namespace klio::desktop
