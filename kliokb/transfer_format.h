#pragma once
// The labels of the transfer file that export writes and import reads: a Markdown-like UTF-8
// text with a heading per subject, topic, lesson and test (export_format.md describes it).

#include <cstddef>
#include <string_view>

namespace klio::kliokb::transfer {

inline constexpr std::string_view kFormatComment = "<!-- База знаний KLIO: формат kliokb 1 -->";
inline constexpr std::string_view kCommentStart = "<!--";
inline constexpr std::string_view kCommentEnd = "-->";

// Each heading is followed by the node's name exactly as stored.
inline constexpr std::string_view kSubjectHeading = "# Предмет: ";
inline constexpr std::string_view kTopicHeading = "## Тема: ";
inline constexpr std::string_view kLessonHeading = "### Урок: ";
inline constexpr std::string_view kTestHeading = "#### Тест: ";

// A label on a line of its own, followed by the text's lines.
inline constexpr std::string_view kLessonText = "Текст:";
inline constexpr std::string_view kTask = "Задание:";
inline constexpr std::string_view kAnswer = "Ответ:";
inline constexpr std::string_view kHint = "Подсказка:";

// A label followed by its value on the same line.
inline constexpr std::string_view kTime = "Время:";
inline constexpr std::string_view kHard = "Повышенная сложность:";
inline constexpr std::string_view kReady = "Готов:";
inline constexpr std::string_view kYes = "да";
inline constexpr std::string_view kNo = "нет";

// A text line is the quote mark and the stored line, with one blank between them unless the
// line is empty.
inline constexpr char kQuote = '>';

// The largest time limit both editions' stores take, in seconds.
inline constexpr unsigned kMaxTime = 32767;

}  // namespace klio::kliokb::transfer
