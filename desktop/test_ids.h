#pragma once
// Control ids of klio's test answering dialog and its lesson and test authoring dialogs.

namespace klio::desktop::id {

// Test answering dialog.
constexpr int kAnswerOrigin = 106;
constexpr int kAnswerTask = 101;
constexpr int kAnswerField = 102;
constexpr int kAnswerPaneLabel = 201;
constexpr int kAnswerPane = 107;  // the hint or the reference answer
constexpr int kAnswerSeconds = 104;
constexpr int kAnswerTimeBar = 103;
constexpr int kAnswerCheck = 1;
constexpr int kAnswerClose = 3;
constexpr int kAnswerHint = 998;
constexpr int kAnswerVerdict = 202;

// Lesson authoring dialog.
constexpr int kLessonOrigin = 104;
constexpr int kLessonText = 101;

// Test authoring dialog.
constexpr int kTestOrigin = 106;
constexpr int kTestTask = 101;
constexpr int kTestAnswer = 102;
constexpr int kTestHint = 107;
constexpr int kTestTime = 104;
constexpr int kTestHard = 105;
constexpr int kTestReady = 103;

}  // namespace klio::desktop::id
