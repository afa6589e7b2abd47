#pragma once
// What the main dialog's OK runs in the work modes 0 to 3: authoring of the chosen test or
// lesson, study through the lesson viewers, self-test and rating test; which of them runs is the
// application layer's OK dispatch.

#include <memory>

#include "app/test_run.h"
#include "desktop/main_dialog.h"
#include "desktop/show_test.h"
#include "desktop/study_command.h"
#include "desktop/viewers.h"

namespace klio::desktop {

class OkModes {
  public:
    // Plugs the modes into `dialog`'s OK; `viewerProgram` is what study starts ("" for none).
    OkModes(Session& session, MainDialog& dialog, QString viewerProgram);

    void study() { study_.run(); }
    void testRun(bool rating);

    // For tests: where the draw takes its numbers, and who ticks the answering dialogs.
    void setRandom(app::RandomSource& random) { random_ = &random; }
    void setClock(ShowTest::Clock clock) { clock_ = clock; }

    // At the end of the run: every viewer started is asked to close.
    void closeViewers() { viewers_.closeAll(); }
    // At the end of the run: the lesson files study wrote, and their directory, are removed.
    void removeLessonFiles() { study_.removeLessonFiles(); }
    // For tests: where study writes its lesson files (empty before the first).
    const std::string& lessonDirectory() const { return study_.lessonDirectory(); }

  private:
    Session& session_;
    MainDialog& dialog_;
    Viewers viewers_;
    StudyCommand study_;
    app::ClockSeededRandom clockRandom_;
    app::RandomSource* random_ = &clockRandom_;
    ShowTest::Clock clock_ = ShowTest::Clock::Window;
};

}  // namespace klio::desktop
