/*
 * Turns SIGINT, SIGTERM and SIGHUP into a byte on a pipe that a QSocketNotifier watches, so the
 * event loop exits the application; the destructor restores the default actions and closes the
 * pipe, and caught() reports afterwards whether a signal came.
 */
#include "gui/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <array>
#include <csignal>

namespace klio::gui {
namespace {

constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};
int pipeFds[2] = {-1, -1};
volatile std::sig_atomic_t caughtSignal = 0;

// Only async-signal-safe work here: the loop picks the byte up.
void onSignal(int sig) {
    caughtSignal = sig;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(pipeFds[1], &byte, 1);
}

}  // namespace

QuitOnSignals::QuitOnSignals() {
    // If the pipe cannot be made, no handler is installed, so the signals keep their default
    // action.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [] {
        char buffer[16];
        while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
        }
        QApplication::exit(0);  // no close check: nobody may be there to answer it
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals() {
    // The defaults come back before the pipe closes, so a late signal never writes to a closed
    // descriptor.
    for (int sig : kSignals) std::signal(sig, SIG_DFL);
    notifier_.reset();
    if (pipeFds[0] >= 0) ::close(pipeFds[0]);
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

bool QuitOnSignals::caught() {
    return caughtSignal != 0;
}

}  // namespace klio::gui
