// The knowledge-base choice, the export dialog and the import list in klio's main dialog,
// offscreen: the windows over the app layer, driven as the user drives them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "app/lesson_draft.h"
#include "common/codepage.h"
#include "desktop/chbase_dialog.h"
#include "desktop/export_dialog.h"
#include "desktop/ids.h"
#include "frame_fixture.h"
#include "gui/codec.h"

namespace klio::desktop {
namespace {

namespace fs = std::filesystem;
using testing::KlioFrame;
using testing::ModalWatcher;

class RecordingLauncher final : public app::ProgramLauncher {
  public:
    bool start(const std::string& program) override {
        started.push_back(program);
        return true;
    }
    std::vector<std::string> started;
};

std::vector<QString> rowsOf(QListWidget* list) {
    std::vector<QString> rows;
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text());
    return rows;
}

using BasesTest = KlioFrame;

// The two subdirectories are made in the temporary directory, which is the current one. The
// expected list has the current base on row 0, "[..]" on row 1 and then the subdirectories in
// bracketed order, Latin "Algebra" before Cyrillic "Физика", so row 3 is "[Физика]".
TEST_F(BasesTest, ChBaseListsTheSubdirectoriesAndMakesTheChosenOneTheKnowledgeBase) {
    fs::create_directory("Физика");
    fs::create_directory("Algebra");
    MainDialog& d = dialog();
    // A subject is typed first so that the test can show afterwards that choosing a base emptied
    // every field.
    d.edit(id::kSubjectField)->setText(QStringLiteral("Механика"));
    std::vector<QString> rows;
    // The watcher's callback runs once the choice window is the active modal widget. An ASSERT in
    // it returns only from the lambda, so a wrong window type ends that callback and not the test.
    ModalWatcher watcher([&](QWidget& top) {
        auto* choice = dynamic_cast<ChBase*>(&top);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->windowTitle(), QStringLiteral("Выбор базы знаний для работы"));
        QListWidget* list = choice->listBox(id::kList);
        rows = rowsOf(list);
        EXPECT_EQ(list->currentRow(), 0);
        list->setCurrentRow(3);
        choice->button(id::kChoose)->click();
    });
    // This call returns only after the watcher has clicked Choose and the modal window has closed,
    // so `rows` is filled by the time it is checked below.
    d.notify(id::kKnowledgeBase);
    EXPECT_EQ(rows,
              (std::vector<QString>{QStringLiteral("Текущая база знаний"), QStringLiteral("[..]"),
                                    QStringLiteral("[Algebra]"), QStringLiteral("[Физика]")}));
    // The knowledge base now points into the chosen subdirectory. It is compared with the resolved
    // path, since the temporary directory itself may be reached through a link.
    EXPECT_EQ(fs::path(app->session().kb.directory().path()), fs::canonical(dir() / "Физика"));
    // Choosing a base does not change the process's working directory.
    EXPECT_EQ(fs::current_path(), dir());
    // The newly chosen base gets its catalogue and register files, each created at its fixed size.
    EXPECT_EQ(fs::file_size("Физика/predmets.txt"), Catalogue::kFileSize);
    EXPECT_EQ(fs::file_size("Физика/jurnal.txt"), Register::kFileSize);
    // The reset ran first: every field is empty and Development mode is locked.
    EXPECT_TRUE(d.text(id::kSubjectField).isEmpty());
    EXPECT_EQ(d.lock(), MainDialog::Lock::Locked);
    // Choosing a base shows no message box.
    EXPECT_TRUE(messages.seen.empty());
}

// The loop runs two passes. In one, Esc is pressed after moving to row 2, which is "[Физика]" when
// there is only one subdirectory. In the other, Choose is pressed on row 0, the current base.
// Neither pass may move the base or create files in the subdirectory.
TEST_F(BasesTest, EscOrTheCurrentRowLeaveTheKnowledgeBaseAlone) {
    fs::create_directory("Физика");
    for (bool esc : {true, false}) {
        ModalWatcher watcher([&](QWidget& top) {
            auto* choice = dynamic_cast<ChBase*>(&top);
            ASSERT_NE(choice, nullptr);
            if (esc) {
                choice->listBox(id::kList)->setCurrentRow(2);
                choice->notify(gui::Dialog::kCancel);
            } else {
                choice->notify(id::kChoose);  // row 0 is selected
            }
        });
        dialog().notify(id::kKnowledgeBase);
        EXPECT_EQ(fs::path(app->session().kb.directory().path()), fs::canonical(dir()));
        EXPECT_FALSE(fs::exists("Физика/predmets.txt"));
    }
}

// Each test starts from a base holding one subject, one topic and one lesson whose draft has two
// lines.
class ExportDialogTest : public KlioFrame {
  protected:
    void SetUp() override {
        KlioFrame::SetUp();
        // KlioFrame::SetUp skips the test when a system password setting exists. In that case
        // nothing is built here.
        if (IsSkipped()) return;
        app::KnowledgeBase& kb = app->session().kb;
        // The catalogue stores names in code page 1251, so the UTF-8 literals are converted before
        // they are added.
        auto ansi = [](const char* utf8) { return cp::utf8ToCp1251(utf8); };
        const int s = kb.catalogue().addSubject(ansi("Физика"));
        const int t = kb.catalogue().addTopic(code::make(s), ansi("Механика"));
        const int l = kb.catalogue().addLesson(code::make(s, t), ansi("Кинематика"));
        lesson = code::make(s, t, l);
        // The lines are joined by "\n" here. The export further down expects them ended by "\r\n".
        app::LessonDraft(kb, lesson).save(ansi("Скорость\nУскорение"));
        state().currentCode = kNoCode;  // the adds chose what they made
    }
    CatalogueCode lesson = kNoCode;
};

// The current code is still kNoCode from SetUp, so export is refused with a Stop message and no
// caption, before any directory is made.
TEST_F(ExportDialogTest, WithoutASubjectTheExportIsRefused) {
    dialog().notify(id::kExport);
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].text, QStringLiteral("Не указана предметная область"));
    EXPECT_EQ(messages.seen[0].icon, WinIcon::Stop);
    EXPECT_FALSE(messages.seen[0].caption.has_value());
    EXPECT_FALSE(fs::exists("EXPORT"));
}

TEST_F(ExportDialogTest, TheOptionsReachTheFilesAndTheCountIsTold) {
    // The current code is the topic, with no lesson, and the export writes the one lesson under
    // it.
    state().currentCode = code::make(code::subject(lesson), code::topic(lesson));
    ModalWatcher watcher([&](QWidget& top) {
        auto* ex = dynamic_cast<Export*>(&top);
        ASSERT_NE(ex, nullptr);
        // One file and OEM at first, into "EXPORT".
        EXPECT_TRUE(ex->isChecked(id::kOneFile));
        EXPECT_TRUE(ex->isChecked(id::kOem));
        EXPECT_EQ(ex->text(id::kExportDirectory), QStringLiteral("EXPORT"));
        // The two groups are apart: choosing one of each keeps both.
        ex->button(id::kPerLesson)->click();
        ex->button(id::kAnsi)->click();
        EXPECT_TRUE(ex->isChecked(id::kPerLesson));
        EXPECT_TRUE(ex->isChecked(id::kAnsi));
        EXPECT_FALSE(ex->isChecked(id::kOneFile));
        ex->edit(id::kExportDirectory)->setText(QStringLiteral("Выгрузка"));
        ex->button(id::kChoose)->click();
    });
    dialog().notify(id::kExport);
    // Per Lesson and ANSI were chosen, so this lesson gets its own file, written in code page
    // 1251. The file has three header lines, a blank line and then the lesson's lines, each ended
    // by CRLF.
    EXPECT_EQ(testing::readBytes("Выгрузка/" + app::perLessonFileName(lesson, false)),
              cp::utf8ToCp1251("Предмет :Физика\r\nТема :Механика\r\nУрок :Кинематика\r\n\r\n"
                               "Скорость\r\nУскорение\r\n"));
    ASSERT_EQ(messages.seen.size(), 1u);
    // Only the start of the count message is checked.
    EXPECT_TRUE(messages.seen[0].text.startsWith(QStringLiteral("Записано файлов: 1")));
    // Writing into "Выгрузка" leaves the working directory where it was.
    EXPECT_EQ(fs::current_path(), dir());
    EXPECT_EQ(state().currentCode, code::make(code::subject(lesson), code::topic(lesson)));
}

// The launcher is installed in place of the real one, so running an import item records the
// program instead of starting it.
class ImportFieldTest : public KlioFrame {
  protected:
    void SetUp() override {
        KlioFrame::SetUp();
        if (IsSkipped()) return;
        dialog().importField().setLauncher(launcher);
    }
    // This types the whole text into the import field at once and presses Add.
    void add(const QString& text) {
        dialog().edit(id::kImportField)->setText(text);
        dialog().notify(id::kAdd);
    }
    QListWidget* list() { return dialog().listBox(id::kList); }
    RecordingLauncher launcher;
};

TEST_F(ImportFieldTest, AddPickDeleteAndRunInModeFour) {
    MainDialog& d = dialog();
    d.notify(id::kImportButton);
    EXPECT_EQ(state().currentField, id::kImportField);
    // The list shows an item's text up to and including its first blank. "Редактор kate" appears
    // as "Редактор ", and "calc", which has no blank, appears whole.
    add(QStringLiteral("Редактор kate"));
    add(QStringLiteral("calc"));
    add(QStringLiteral("calc"));  // a duplicate
    add(QStringLiteral("Свой /usr/bin/true"));
    EXPECT_EQ(rowsOf(list()),
              (std::vector<QString>{QStringLiteral("Редактор "), QStringLiteral("calc"),
                                    QStringLiteral("Свой ")}));
    // The refused duplicate leaves the current row on the last item that was actually added.
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(messages.texts(),
              std::vector<QString>{QStringLiteral("Элемент импорта с таким именем уже есть")});

    // Delete the first row: the rows move up with the items.
    list()->setCurrentRow(0);
    d.notify(id::kDelete);
    EXPECT_EQ(rowsOf(list()),
              (std::vector<QString>{QStringLiteral("calc"), QStringLiteral("Свой ")}));

    // Pick the last row with OK while the list has the focus: the field shows the whole item.
    d.show();
    QApplication::setActiveWindow(&d);
    list()->setCurrentRow(1);
    list()->setFocus();
    d.notify(id::kOk);
    EXPECT_EQ(d.text(id::kImportField), QStringLiteral("Свой /usr/bin/true"));
    // After the delete, the picked item's index is its new row, 1.
    EXPECT_EQ(state().importIndex, 1);

    // In external mode, with the OK button focused, OK runs the picked item. Only the text after
    // its name reaches the launcher.
    d.setChecked(id::kModeExternal, true);
    d.button(id::kOk)->setFocus();
    d.notify(id::kOk);
    EXPECT_EQ(launcher.started, std::vector<std::string>{"/usr/bin/true"});

    // Esc empties the field and leaves no item to run.
    d.notify(id::kCancel);
    EXPECT_TRUE(d.text(id::kImportField).isEmpty());
    d.notify(id::kOk);
    EXPECT_EQ(launcher.started.size(), 1u);
    // Three messages in all: the refused duplicate, the question asked by Delete, and OK with
    // nothing picked.
    EXPECT_EQ(messages.seen.size(), 3u);  // the duplicate, the delete's question, nothing chosen
}

TEST_F(ImportFieldTest, TheListIsWrittenWhenTheMainDialogGoesAndReadWhenItComes) {
    dialog().notify(id::kImportButton);
    add(QStringLiteral("Редактор kate"));
    // Destroying the app writes import.txt. The expected file is four header bytes, then a length
    // byte and the item in code page 866: "Редактор kate" is 8 one-byte Cyrillic letters, a blank
    // and 4 letters, which gives 13.
    app.reset();
    const std::string item = cp::utf8ToCp866("Редактор kate");
    EXPECT_EQ(testing::readBytes("import.txt"),
              std::string("\0\0\1\0", 4) + char(item.size()) + item);
    // The app is built again in the same directory, so it reads import.txt back.
    app = std::make_unique<KlioApp>(messages, beeper, PasswordSetting::load(),
                                    std::vector<fs::path>{"help.txt"}, kb::systemEnv(),
                                    testing::openHere());
    dialog().notify(id::kImportButton);
    EXPECT_EQ(rowsOf(list()), std::vector<QString>{QStringLiteral("Редактор ")});
    // The list comes back but the pick does not, so no item is chosen after a restart.
    EXPECT_EQ(state().importIndex, kNoImport);
}

}  // namespace
}  // namespace klio::desktop
