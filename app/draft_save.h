#pragma once
// How an authoring draft's save ended, and what an author is asked when the lesson or test
// changed in the store since the editor read it (another author, or another window, saved it).
// Saving over that silently would lose their work; both editions ask the same question.

#include <string>

namespace klio::app {

enum class DraftSave {
    Saved,
    BadTime,    // a test's time limit the edition's rule does not take
    NotStored,  // reported by the store; the draft is as it was
    Changed,    // stored by someone else since it was read: nothing written
};

// What the author chose after Changed (the question's Yes, No and Cancel).
enum class WhenChanged { Overwrite, KeepStored, BackToEditor };

// The question, in UTF-8: "урок" or "тест" changed since it was opened; Yes overwrites, No
// keeps the other version (the window closes without saving), Cancel goes back to the editor.
std::string changedQuestion(bool test);

}  // namespace klio::app
