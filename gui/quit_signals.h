#pragma once
// SIGINT, SIGTERM and SIGHUP end the program's message loop instead of the process, so that what
// follows the loop still happens (klio ends its run, a viewer closes its window).

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace klio::gui {

class QuitOnSignals : public QObject {
  public:
    QuitOnSignals();
    ~QuitOnSignals() override;
    // Whether a signal ended the loop.
    static bool caught();

  private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace klio::gui
