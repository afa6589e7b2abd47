#pragma once
// The lesson viewers klio starts while studying: one "viewer" program per lesson file, started
// without a shell, and asked to close (SIGTERM, which the viewer takes as closing its window)
// when the run ends.

#include <QProcess>
#include <QString>
#include <memory>
#include <vector>

#include "desktop/lesson_viewer/viewer_place.h"

namespace klio::desktop {

class Viewers {
  public:
    static constexpr const char* kProgramName = "viewer";
    // Tells a viewer how many viewers are open before it, so that it opens a step further on.
    static constexpr const char* kPlaceVariable = viewer::kPlaceVariable;

    // The viewer beside klio's own program, else the one on PATH; "" when there is none.
    static QString findProgram();

    // `program`: what to start; "" means none was found.
    explicit Viewers(QString program) : program_(std::move(program)) {}
    ~Viewers() { closeAll(); }
    Viewers(const Viewers&) = delete;
    Viewers& operator=(const Viewers&) = delete;

    bool available() const { return !program_.isEmpty(); }
    // Starts a viewer on `file`; false when it could not be started.
    bool show(const QString& file);
    // Asks every viewer still open to close and waits a little for each.
    void closeAll();

  private:
    QString program_;
    std::vector<std::unique_ptr<QProcess>> running_;
};

}  // namespace klio::desktop
