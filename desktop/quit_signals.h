#pragma once
// SIGINT, SIGTERM and SIGHUP end klio's message loop instead of the process, so that the end of
// the run (the viewers' temporary files) still happens.

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace klio::desktop {

class QuitOnSignals : public QObject {
  public:
    QuitOnSignals();
    ~QuitOnSignals() override;
    // Whether a signal ended the loop.
    static bool caught();

  private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace klio::desktop
