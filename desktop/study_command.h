#pragma once
// Study from the main dialog: the lessons the application layer's study order names, each written
// to a file of its own and shown in a viewer.

#include "app/lesson_files.h"
#include "desktop/session.h"
#include "desktop/viewers.h"

namespace klio::desktop {

class StudyCommand {
  public:
    StudyCommand(Session& session, Viewers& viewers)
        : session_(session), viewers_(viewers), files_(session.kb.env()) {}

    void run();
    void removeLessonFiles() { files_.removeAll(); }
    const std::string& lessonDirectory() const { return files_.directory(); }

  private:
    Session& session_;
    Viewers& viewers_;
    app::LessonFiles files_;
};

}  // namespace klio::desktop
