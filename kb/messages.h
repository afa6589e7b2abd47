#pragma once
// Every failure the knowledge base reports, in both editions' words.

#include <string>

#include "common/notices.h"

namespace klio::kbmsg {

// Only the catalogue levels (subject to test) have messages here.
using klio::Level;

Notice nameTooLong(Level level);
Notice cannotOpenForWriting(const std::string& fileName);
Notice cannotOpenForReading(const std::string& fileName);
Notice topicWithoutSubject();
Notice lessonWithoutTopic();
Notice badCode();

Notice parentNotChosen(Level level);  // addTopic, addLesson, addTest
Notice badNameLength(Level level);
Notice duplicateName(Level level);
Notice noFreeSlot(Level level);

Notice nothingToDelete(Level level);
Notice childrenFirst(Level level);  // subject, topic, lesson

// A lost save of a store file ("urok.txt", "urok.spr", "test.txt", "test.spr").
Notice cannotWrite(const std::string& fileName);
// `notice` with the cause of the errno of the step that failed after its text ("...: нет прав
// доступа"); unchanged for 0.
Notice withCause(Notice notice, int error);
// The cause behind an errno, in a few words ("нет прав доступа", "диск заполнен", ...).
std::string causeOf(int error);
// An index or register that is there but cannot be read or parsed: writes to it are refused.
Notice cannotRead(const std::string& fileName);
// Another program held the file's lock for longer than an operation waits; nothing was written.
Notice busy(const std::string& fileName);

}  // namespace klio::kbmsg
