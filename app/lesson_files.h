#pragma once
// The files study hands to a lesson viewer: "TMP<n>.$$$", each made anew (never over a file that
// is there), holding the lesson's name and then its lines, every line ended by CR LF, in the
// edition's code page. They live in a directory of the user's own (mode 0700, under
// XDG_RUNTIME_DIR, else TMPDIR, else /tmp), made at the first lesson: a knowledge base the user
// may only read can still be studied, and nothing another user plants beside a shared base is
// shown or removed in place of a lesson.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kb/directory.h"
#include "kb/env.h"
#include "kb/file_names.h"
#include "kb/stringarray.h"

namespace klio::app {

class LessonFiles {
  public:
    static constexpr const char* kPrefix = kb::kLessonFilePrefix;
    static constexpr const char* kSuffix = kb::kLessonFileSuffix;

    // Every file call through `env`, which must outlive the files.
    explicit LessonFiles(kb::Env& env) : env_(env) {}
    LessonFiles(const LessonFiles&) = delete;
    LessonFiles& operator=(const LessonFiles&) = delete;
    ~LessonFiles() { removeAll(); }

    // Writes the next free file of the run; its path, or nullopt when none could be written
    // (nothing is left behind then).
    std::optional<std::string> write(std::string_view name, const TStringArray& lines);

    // Removes every file written and the directory, at the end of the run; the next write
    // makes a new directory.
    void removeAll();

    // The directory of the run's files; empty until the first write.
    const std::string& directory() const { return directory_; }

    // The file's bytes.
    static std::string content(std::string_view name, const TStringArray& lines);

  private:
    bool makeDirectory();

    kb::Env& env_;
    std::string directory_;
    std::optional<kb::Directory> handle_;  // of directory_
    std::vector<std::string> written_;     // names in it
    // Numbers count on through the run from 1.
    int next_ = 1;
};

}  // namespace klio::app
