// A small program on the framework: one dialog on the desktop with a name field, a mode choice,
// a tick counter and a button that opens a message box. The end-to-end test drives it in tmux.

#include <csignal>
#include <cstdio>
#include <string>

#include "common/codepage.h"
#include "tui/terminal_backend.h"
#include "tui/tui.h"

namespace {

using namespace klio::tui;
using klio::cp::utf8ToCp866;

constexpr std::uint16_t cmGreet = 200;

class DemoDialog : public TDialog {
  public:
    DemoDialog() : TDialog(TRect(10, 3, 70, 17), utf8ToCp866("Демонстрация")) {
        flags = 0;
        name_ = insert(std::make_unique<TInputLine>(TRect(14, 2, 40, 3), 30));
        insert(std::make_unique<TLabel>(TRect(2, 2, 13, 3), utf8ToCp866("~И~мя"), name_));
        auto* mode = insert(std::make_unique<TRadioButtons>(
            TRect(14, 4, 56, 5),
            std::vector<std::string>{utf8ToCp866("~О~дин"), utf8ToCp866("~Д~ва")}));
        insert(std::make_unique<TLabel>(TRect(2, 4, 13, 5), utf8ToCp866("~Р~ежим"), mode));
        ticks_ = insert(std::make_unique<TStaticText>(TRect(2, 7, 40, 8), ""));
        insert(std::make_unique<TButton>(TRect(14, 10, 30, 12), utf8ToCp866("~П~ривет"), cmGreet,
                                         TButton::bfDefault));
        name_->focus();
    }

    void handleEvent(TEvent& event) override {
        TDialog::handleEvent(event);
        if (event.what == evCommand && event.message.command == cmGreet) {
            clearEvent(event);
            std::string text = utf8ToCp866("Привет, ") + name_->getData() + "!";
            msgBox(TRect(), utf8ToCp866("Сообщение"), text, mfOKButton);
        } else if (event.what == evBroadcast && event.message.command == cmTimerTick) {
            ticks_->setText(utf8ToCp866("Тики: ") + std::to_string(event.message.infoLong));
        }
    }

  private:
    TInputLine* name_;
    TStaticText* ticks_;
    TProgram::TimerHold timer_;  // the tick count is shown while the dialog is open
};

}  // namespace

int main() {
    std::string error;
    auto backend = TerminalBackend::open(error);
    if (!backend) {
        std::fprintf(stderr, "tui_demo: %s\n", error.c_str());
        return 1;
    }
    {
        TApplication app(std::move(backend));
        app.desktop()->insert(std::make_unique<DemoDialog>());
        app.run();
    }
    if (int sig = TerminalBackend::caughtSignal()) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return 0;
}
