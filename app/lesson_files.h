#pragma once
// The files study hands to a lesson viewer: "TMP<n>.$$$" in the knowledge-base directory, each
// made anew (never over a file that is there), holding the lesson's name and then its lines,
// every line ended by CR LF, in the edition's code page.

#include <optional>
#include <string>
#include <string_view>

#include "kb/stringarray.h"

namespace klio::app {

class LessonFiles {
  public:
    static constexpr const char* kPrefix = "TMP";
    static constexpr const char* kSuffix = ".$$$";

    // Writes the next free file of the run; its name, or nullopt when none could be written
    // (nothing is left behind then).
    std::optional<std::string> write(std::string_view name, const TStringArray& lines);

    // The file's bytes.
    static std::string content(std::string_view name, const TStringArray& lines);

    // Removes the files this process wrote (wherever the run has moved since), and only those:
    // another session's files and a teacher's own "notes.$$$" stay.
    static void removeMadeThisRun();

  private:
    // Numbers count on through the run from 1.
    int next_ = 1;
};

}  // namespace klio::app
