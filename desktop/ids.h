/*
 * Control ids, grouped by the dialog whose controls they name; the dialogs reach their controls
 * only through these constants. Values repeat across groups: kGuide and kSeparator are both 101,
 * and kVersion and kChoose are both 147. Within the main dialog's group every value is distinct.
 */
#pragma once
// Control ids of klio's dialogs.

namespace klio::desktop::id {

// Main dialog.
constexpr int kBackground = 118;
constexpr int kPasswordButton = 99;
constexpr int kPasswordField = 108;
// The main dialog reads the mode from the order of these buttons in its kModeButtons array, not
// from their values.
constexpr int kModeDevelopment = 103;
constexpr int kModeStudy = 104;
constexpr int kModeSelfTest = 105;
constexpr int kModeRating = 106;
constexpr int kModeExternal = 107;
constexpr int kList = 102;
constexpr int kSubjectButton = 109;
constexpr int kSubjectField = 90;
constexpr int kTopicButton = 112;
constexpr int kTopicField = 113;
constexpr int kLessonButton = 114;
constexpr int kLessonField = 115;
constexpr int kTestButton = 116;
constexpr int kTestField = 117;
constexpr int kGroupButton = 91;
constexpr int kGroupField = 94;
constexpr int kStudentButton = 92;
constexpr int kStudentField = 95;
constexpr int kAdd = 93;
constexpr int kDelete = 96;
constexpr int kReset = 97;
constexpr int kCancel = 2;
constexpr int kOk = 1;
constexpr int kHelp = 998;
constexpr int kSeparator = 101;
constexpr int kImportButton = 111;
constexpr int kImportField = 110;
constexpr int kExport = 119;
constexpr int kKnowledgeBase = 120;
constexpr int kReport = 98;
constexpr int kRename = 100;

// Help window.
constexpr int kGuide = 101;

// About box.
constexpr int kPicture = 140;
constexpr int kVersion = 147;

// Compaction dialog.
constexpr int kSubjectName = 201;
constexpr int kTopicName = 202;
constexpr int kLessonName = 203;
constexpr int kTestName = 204;
constexpr int kQuestionFrame = 215;
constexpr int kQuestion = 216;
constexpr int kYes = 6;
constexpr int kNo = 7;

// Knowledge-base choice and export.
constexpr int kChoose = 147;
constexpr int kBasePicture = 160;
constexpr int kExportPicture = 138;
constexpr int kOptionsPanel = 139;
constexpr int kOptionsColumns = 140;
constexpr int kOptionsRows = 141;
constexpr int kOneFile = 142;
constexpr int kPerLesson = 143;
constexpr int kOem = 144;
constexpr int kAnsi = 145;
constexpr int kExportDirectory = 146;
constexpr int kFrameTop = 148;
constexpr int kFrameBottom = 149;
constexpr int kFrameLeft = 150;
constexpr int kFrameRight = 151;

// The main dialog's fieldIdOf also returns this for a line edit that is not one of its name
// fields.
constexpr int kUnnamed = -1;  // labels and frames nothing refers to

}  // namespace klio::desktop::id
