#include "desktop/resort_dialog.h"

#include <QAbstractButton>

#include "desktop/ids.h"
#include "desktop/resources.h"
#include "gui/codec.h"

namespace klio::desktop {
namespace {

constexpr const char* kFailed = "Оптимизировать данные не удалось. Файлы на диске остались целыми.";

bool failed(const std::optional<CompactResult>& r) {
    return r && *r == CompactResult::Failed;
}

}  // namespace

ResortDialog::ResortDialog(QWidget* parent, Session& session)
    : Dialog(kResortDialog, parent), session_(session) {
    setVisible(id::kOk, false);
    respond(id::kYes, &ResortDialog::compact);
    respond(id::kNo, &ResortDialog::reject);
    if (auto* yes = button(id::kYes)) yes->setFocus();
}

void ResortDialog::showNames(StoreKind kind, CatalogueCode code) {
    if (!names_) return;
    const TextCodec& codec = session_.kb.codec();
    auto show = [this, &codec](int id, const std::string& raw) {
        setText(id, gui::fromAnsi(codec.fromFile(raw)));
        if (QWidget* w = control(id)) w->repaint();
    };
    show(id::kSubjectName, names_->subjectName(code));
    show(id::kTopicName, names_->topicName(code));
    show(id::kLessonName, names_->lessonName(code));
    if (kind == StoreKind::Tests) show(id::kTestName, names_->testName(code));
}

void ResortDialog::compact() {
    for (int id : {id::kQuestion, id::kQuestionFrame, id::kYes, id::kNo}) setVisible(id, false);
    repaint();
    // The names come from one read of the catalogue, not one per record.
    names_ = session_.kb.catalogue().load();
    app::CompactionView view;
    view.progress = [this](StoreKind k, CatalogueCode c) { showNames(k, c); };
    // The lessons have no test: the last test's name goes.
    view.starting = [this](StoreKind k) {
        if (k == StoreKind::Lessons) setText(id::kTestName, QString());
    };
    view.turnEnded = [this](StoreKind) {
        for (int i = 0; i < kBeeps; ++i) session_.beeper.beep();
    };
    outcome_ = app::compactTouchedStores(session_.kb, view);
    finishCompaction();
}

void ResortDialog::finishCompaction() {
    setVisible(id::kOk, true);
    if (failed(outcome_->tests) || failed(outcome_->lessons)) {
        // Which file failed and why, in a box of its own: the dialog's line has room for the
        // outcome only.
        QString steps;
        for (const std::string& failure : outcome_->failures)
            steps += QLatin1Char('\n') + QString::fromStdString(failure);
        session_.messages.show({QString::fromUtf8(kFailed) + steps,
                                QStringLiteral("Оптимизация данных"), WinIcon::Stop,
                                gui::Buttons::Ok, this});
        // The user reads what happened and closes the dialog with OK.
        setText(id::kQuestion, QString::fromUtf8(kFailed));
        setVisible(id::kQuestion, true);
        setVisible(id::kQuestionFrame, true);
        if (auto* ok = button(id::kOk)) ok->setFocus();
        return;
    }
    accept();
}

}  // namespace klio::desktop
