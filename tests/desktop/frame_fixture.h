#pragma once
// klio's application in a fresh temporary directory with the default password, recording
// message boxes and a beep counter; and a watcher that deals with modal windows as they open.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "desktop/klio_app.h"
#include "tests/gui/recording.h"
#include "tests/support/tempdir.h"

namespace klio::testing {

// Every few milliseconds hands the modal window on top (if it is new) to `act`, which should
// close it; records the titles it saw. Nothing hangs on a modal window a test did not expect.
class ModalWatcher {
  public:
    explicit ModalWatcher(std::function<void(QWidget&)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* top = QApplication::activeModalWidget();
            if (!top || top == last_) return;
            last_ = top;
            titles.push_back(top->windowTitle());
            act_(*top);
            last_ = nullptr;
        });
        timer_.start(5);
    }
    std::vector<QString> titles;

  private:
    std::function<void(QWidget&)> act_;
    QTimer timer_;
    QWidget* last_ = nullptr;
};

// Types `text` into the edit one character at a time, as the keyboard would.
inline void typeInto(QLineEdit* edit, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

class KlioFrame : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        const auto config = dir() / "config";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        if (std::filesystem::exists(PasswordSetting::systemFile()))
            GTEST_SKIP() << "a system password setting exists";
        app =
            std::make_unique<desktop::KlioApp>(messages, beeper, PasswordSetting::load(),
                                               std::vector<std::filesystem::path>{"klio-help.txt"});
    }
    void TearDown() override {
        app.reset();
        TempDirTest::TearDown();
    }
    desktop::MainDialog& dialog() { return app->mainDialog(); }
    ProgramState& state() { return app->state(); }

    RecordingMessageBoxes messages;
    CountingBeeper beeper;
    std::unique_ptr<desktop::KlioApp> app;
};

}  // namespace klio::testing
