#include "desktop/klio_app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSessionManager>

#include "desktop/about_box.h"
#include "desktop/resort_dialog.h"
#include "gui/dialog.h"
#include "gui/quit_signals.h"

namespace klio::desktop {
bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && !key->isAutoRepeat()) {
            dialog_.showHelp();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

KlioApp::KlioApp(gui::MessageBoxes& messages, gui::Beeper& beeper, PasswordSetting password,
                 std::vector<std::filesystem::path> helpFiles, kb::Env& env, kb::Directory dir)
    : notices_(messages),
      kb_(app::Edition::Desktop, notices_, refresh_, state_, env, std::move(dir)),
      session_{kb_, state_, messages, beeper, std::move(password), std::move(helpFiles)},
      main_(std::make_unique<MainDialog>(session_, refresh_)),
      modes_(session_, *main_, Viewers::findProgram()),
      helpKey_(*main_) {
    state_.currentCode = kNoCode;
    state_.currentStudent = kNoStudent;
    main_->setCloseCheck([this] { return canClose(); });
    qApp->installEventFilter(&helpKey_);
    // Logging out asks the same question as closing the window; a session manager that allows
    // no question ends the run without it.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &sessionEnd_,
                     [this](QSessionManager& manager) {
                         if (!manager.allowsInteraction()) return;
                         if (!canClose()) manager.cancel();
                         manager.release();
                     });
}

KlioApp::~KlioApp() {
    qApp->removeEventFilter(&helpKey_);
}

int KlioApp::run() {
    gui::QuitOnSignals quitOnSignals;
    showAbout();
    if (gui::QuitOnSignals::caught()) return 0;
    gui::placeOnScreen(main_.get());
    main_->show();
    const int status = QApplication::exec();
    // Ended by a signal (a logout, Ctrl-C): no question that would hold the end up. The stores
    // are whole either way; only the compaction waits for another run.
    if (gui::QuitOnSignals::caught()) {
        modes_.closeViewers();
        deleteTemporaryFiles();
    } else {
        endRun();
    }
    return status;
}

void KlioApp::showAbout() {
    AboutBox about(nullptr);
    about.exec();
}

bool KlioApp::canClose() {
    if (closeConfirmed_) return true;
    gui::Message question;
    question.text = QStringLiteral("Вы действительно хотите завершить выполнение этой программы ?");
    question.caption = QStringLiteral("Подтверждение");
    question.icon = WinIcon::Question;
    question.buttons = gui::Buttons::YesNo;
    if (session_.messages.show(question) != gui::Answer::Yes) return false;
    offerCompaction(main_.get());
    modes_.closeViewers();
    deleteTemporaryFiles();
    closeConfirmed_ = true;
    return true;
}

void KlioApp::offerCompaction(QWidget* parent) {
    if (!app::storesTouched(kb_)) return;
    ResortDialog offer(parent, session_);
    offer.exec();
    // Whatever the answer, the offer is made once per run.
    app::compactionOffered(kb_);
}

void KlioApp::endRun() {
    offerCompaction(nullptr);
    modes_.closeViewers();
    deleteTemporaryFiles();
}

void KlioApp::deleteTemporaryFiles() {
    modes_.removeLessonFiles();
}

}  // namespace klio::desktop
