/*
 * Parses a transfer text line by line into a subject, topic, lesson and test tree, and records
 * each fault with the number of the line it was found on. readTransfer makes a fresh Parser. Its
 * run splits the text into lines and hands each one to take, which dispatches on headings, field
 * labels and quoted text lines. The parser keeps pointers to the current subject, topic, lesson
 * and test, plus the text run that quoted lines go into. A heading closes the open test and clears
 * the levels below it, and a heading with no parent attaches to a scratch node, so the lines after
 * it are still checked.
 */
#include "kliokb/transfer_reader.h"

#include <algorithm>
#include <charconv>

#include "common/levels.h"
#include "kb/catalogue.h"
#include "kb/messages.h"
#include "kliokb/transfer_chars.h"
#include "kliokb/transfer_format.h"

namespace klio::kliokb::transfer {
namespace {

// Removed by run only when it opens the whole text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// Strips spaces and tabs from both ends, and a line of blanks gives an empty view. Example: " \tab
// " has its first non-blank at 2 and its last at 3, so the result is substr(2, 3 - 2 + 1), which
// is "ab".
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// The heading's name, when `line` is that heading: the rest after the label and one blank
// (a label alone, its blank lost, names nothing).
std::optional<std::string_view> headingName(std::string_view line, std::string_view heading) {
    if (line.starts_with(heading)) return line.substr(heading.size());
    // Both sides are compared trimmed, so trailing blanks on the line or in the label do not
    // matter, and the empty name returned here is then checked by name like any other.
    if (trimmed(line) == trimmed(heading)) return std::string_view{};
    return std::nullopt;
}

// The value of a "Label: value" line.
std::optional<std::string_view> fieldValue(std::string_view line, std::string_view label) {
    // The label must open the line exactly, and blanks around the value are dropped.
    if (!line.starts_with(label)) return std::nullopt;
    return trimmed(line.substr(label.size()));
}

bool isComment(std::string_view line) {
    const std::string_view t = trimmed(line);
    // The size check stops a line that is too short from counting when its start and end markers
    // would share characters.
    return t.starts_with(kCommentStart) && t.ends_with(kCommentEnd) &&
           t.size() >= kCommentStart.size() + kCommentEnd.size();
}

std::size_t nameWidth(Level level) {
    // Tests have their own name width, and every other level shares kNameWidth.
    return level == Level::Test ? Catalogue::kTestNameWidth : Catalogue::kNameWidth;
}

// The fields of one test, to tell one given twice and to fill what was left out.
enum Field : unsigned {
    // Each field is a distinct bit, so given_ can hold any set of them for the open test.
    kTimeField = 1,
    kHardField = 2,
    kReadyField = 4,
    kTaskField = 8,
    kAnswerField = 16,
    kHintField = 32
};

class Parser {
  public:
    // Lines are cut at '\n' and lose one trailing '\r', so both line endings read alike. A last
    // line without '\n' is still taken, and a text ending in '\n' yields no extra empty line
    // because the loop stops when start reaches the size.
    ParsedTransfer run(std::string_view text) {
        if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (line.ends_with('\r')) line.remove_suffix(1);
            // Counted before take, so errors carry 1-based line numbers.
            ++lineNo_;
            take(line);
            start = end + 1;
        }
        // The last test is closed like any test followed by a heading, so its missing texts are
        // filled too.
        endTest();
        return std::move(result_);
    }

  private:
    void error(std::string text) { result_.errors.push_back({lineNo_, std::move(text)}); }

    void take(std::string_view line) {
        // A quoted line continues the text opened by the latest text label, and it is accepted
        // only while that run is open.
        if (!line.empty() && line.front() == kQuote) {
            if (run_ == nullptr) {
                error("строка текста не под полем «Текст:», «Задание:», «Ответ:» или «Подсказка:»");
                return;
            }
            textLine(line.substr(1));
            return;
        }
        // Any other line, even a blank or a comment, closes the run, so a text's lines must follow
        // its label without a break.
        run_ = nullptr;
        if (trimmed(line).empty() || isComment(line)) return;
        if (const auto name = headingName(line, kTestHeading)) return testHeading(*name);
        if (const auto name = headingName(line, kLessonHeading)) return lessonHeading(*name);
        if (const auto name = headingName(line, kTopicHeading)) return topicHeading(*name);
        if (const auto name = headingName(line, kSubjectHeading)) return subjectHeading(*name);
        if (trimmed(line) == kLessonText) return lessonText();
        if (trimmed(line) == kTask) return testText(kTaskField, &TypeTest::task);
        if (trimmed(line) == kAnswer) return testText(kAnswerField, &TypeTest::answer);
        if (trimmed(line) == kHint) return testText(kHintField, &TypeTest::hint);
        if (const auto value = fieldValue(line, kTime)) return time(*value);
        if (const auto value = fieldValue(line, kHard))
            return flag(kHardField, &TypeTest::hard, *value);
        if (const auto value = fieldValue(line, kReady))
            return flag(kReadyField, &TypeTest::ready, *value);
        // A line that matches none of the forms above is one error and is otherwise skipped.
        error("непонятная строка");
    }

    // ---- headings ----

    // The stored name, or nullopt after an error. Equal names under one parent are refused.
    template <typename Node>
    std::optional<std::string> name(Level level, std::string_view utf8,
                                    const std::vector<Node>& siblings) {
        std::string why;
        auto stored = utf8ToStored(utf8, why);
        if (!stored) {
            error(why);
            return std::nullopt;
        }
        // The length is counted in stored bytes, not in UTF-8 input, and must be from 1 up to the
        // level's width.
        if (stored->empty() || stored->size() > nameWidth(level)) {
            error(kbmsg::badNameLength(level).tmText);
            return std::nullopt;
        }
        // A sibling whose name was refused holds an empty name, which no accepted name can equal,
        // so an earlier error never causes a false duplicate.
        if (std::any_of(siblings.begin(), siblings.end(),
                        [&](const Node& n) { return n.name == *stored; })) {
            error(kbmsg::duplicateName(level).tmText);
            return std::nullopt;
        }
        return stored;
    }

    void subjectHeading(std::string_view utf8) {
        endTest();
        auto& subjects = result_.base.subjects;
        const auto stored = name(Level::Subject, utf8, subjects);
        // The node is added even when its name was refused, with an empty name, so the lines under
        // it still attach and are checked.
        subjects.push_back({stored.value_or(""), {}, lineNo_});
        // Topic and lesson are cleared, so a lesson heading before any topic of this subject is
        // reported instead of joining the previous subject's topic.
        subject_ = &subjects.back();
        topic_ = nullptr;
        lesson_ = nullptr;
    }

    void topicHeading(std::string_view utf8) {
        endTest();
        if (subject_ == nullptr) {
            error("тема вне предмета: перед ней нет строки «" + std::string(kSubjectHeading) +
                  "…»");
            // scratchSubject_ never reaches the result, and subject_ keeps pointing at it until a
            // subject heading comes.
            subject_ = &scratchSubject_;
        }
        const auto stored = name(Level::Topic, utf8, subject_->topics);
        subject_->topics.push_back({stored.value_or(""), {}, lineNo_});
        topic_ = &subject_->topics.back();
        lesson_ = nullptr;
    }

    void lessonHeading(std::string_view utf8) {
        endTest();
        if (topic_ == nullptr) {
            error("урок вне темы: перед ним нет строки «" + std::string(kTopicHeading) + "…»");
            topic_ = &scratchTopic_;
        }
        const auto stored = name(Level::Lesson, utf8, topic_->lessons);
        // The text stays absent until the lesson-text label comes.
        topic_->lessons.push_back({stored.value_or(""), std::nullopt, {}, lineNo_});
        lesson_ = &topic_->lessons.back();
    }

    void testHeading(std::string_view utf8) {
        endTest();
        if (lesson_ == nullptr) {
            error("тест вне урока: перед ним нет строки «" + std::string(kLessonHeading) + "…»");
            lesson_ = &scratchLesson_;
        }
        const auto stored = name(Level::Test, utf8, lesson_->tests);
        // The record stays absent until the test's first field arrives.
        lesson_->tests.push_back({stored.value_or(""), std::nullopt, lineNo_});
        test_ = &lesson_->tests.back();
        given_ = 0;
    }

    // A test given only some fields has the rest as a new test has them; an absent text is one
    // empty line.
    void endTest() {
        run_ = nullptr;
        // Only a test that got a record is filled, so a test heading with no fields keeps no
        // record.
        if (test_ != nullptr && test_->record) {
            for (const auto& [field, text] : {std::pair{kTaskField, &TypeTest::task},
                                              std::pair{kAnswerField, &TypeTest::answer},
                                              std::pair{kHintField, &TypeTest::hint}})
                if ((given_ & field) == 0) ((*test_->record).*text).add("");
        }
        // After any heading, a field line is reported as being outside a test until the next test
        // heading.
        test_ = nullptr;
    }

    // ---- fields ----

    void lessonText() {
        // Once a test has opened in this lesson, its lesson text is refused.
        if (test_ != nullptr) {
            error("текст урока стоит после его тестов: он должен идти сразу за заголовком урока");
            return;
        }
        if (lesson_ == nullptr) {
            error("текст вне урока: перед ним нет строки «" + std::string(kLessonHeading) + "…»");
            return;
        }
        if (lesson_->text) {
            error(twice(kLessonText));
            return;
        }
        // Created empty here; the quoted lines that follow fill it.
        lesson_->text.emplace();
        startRun(*lesson_->text);
    }

    // The test's record, made when its first field comes; nullptr after an error.
    TypeTest* field(unsigned which, std::string_view label) {
        if (test_ == nullptr) {
            error("поле «" + std::string(trimmed(label)) + "» вне теста: перед ним нет строки «" +
                  std::string(kTestHeading) + "…»");
            return nullptr;
        }
        // given_ is marked even when the value then fails to parse, so giving a bad value again is
        // reported as a field given twice.
        if ((given_ & which) != 0) {
            error(twice(label));
            return nullptr;
        }
        given_ |= which;
        // The record starts from kNoCode, kDefaultTestTime and two zeros, whichever field comes
        // first.
        if (!test_->record) test_->record.emplace(kNoCode, kDefaultTestTime, 0, 0);
        return &*test_->record;
    }

    void testText(unsigned which, TStringArray TypeTest::*text) {
        // Any value of which that is neither the task nor the answer bit is taken as the hint.
        const std::string_view label = which == kTaskField     ? kTask
                                       : which == kAnswerField ? kAnswer
                                                               : kHint;
        if (TypeTest* record = field(which, label)) startRun(record->*text);
    }

    void time(std::string_view value) {
        TypeTest* record = field(kTimeField, kTime);
        if (record == nullptr) return;
        unsigned seconds = 0;
        // Only plain decimal digits filling the whole value are accepted: "90" reads as 90, while
        // "90s", "-5", "+5", "" and anything above kMaxTime or beyond unsigned are refused.
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        if (value.empty() || ec != std::errc{} || end != value.data() + value.size() ||
            seconds > kMaxTime) {
            error("Время для теста задано не верно.");
            return;
        }
        record->time = static_cast<std::uint16_t>(seconds);
    }

    void flag(unsigned which, std::uint16_t TypeTest::*member, std::string_view value) {
        const std::string_view label = which == kHardField ? kHard : kReady;
        TypeTest* record = field(which, label);
        if (record == nullptr) return;
        // The comparison is exact after trimming, so letter case matters.
        if (value != kYes && value != kNo) {
            error("после «" + std::string(label) + "» должно стоять «" + std::string(kYes) +
                  "» или «" + std::string(kNo) + "»");
            return;
        }
        record->*member = value == kYes ? 1 : 0;
    }

    static std::string twice(std::string_view label) {
        return "поле «" + std::string(trimmed(label)) + "» задано дважды";
    }

    // ---- texts ----

    void startRun(TStringArray& text) {
        run_ = &text;
        // The overflow flag is reset for each text, so every text can report its own overflow
        // once.
        runOverflowed_ = false;
    }

    void textLine(std::string_view afterQuote) {
        // Only the one blank after the quote belongs to the syntax, and any further blanks are
        // kept as text. For example, a quote followed by "  a" stores " a".
        if (afterQuote.starts_with(' ')) afterQuote.remove_prefix(1);
        std::string why;
        auto stored = utf8ToStored(afterQuote, why);
        if (!stored) {
            error(why);
            return;
        }
        if (stored->size() > TStringArray::kMaxLine) {
            error("строка длиннее " + std::to_string(TStringArray::kMaxLine) + " знаков");
            return;
        }
        // Lines past kMaxLines are dropped and only the first of them is reported, so an overlong
        // text gives one error instead of one per line.
        if (run_->count() >= TStringArray::kMaxLines) {
            if (!runOverflowed_)
                error("в тексте больше " + std::to_string(TStringArray::kMaxLines) + " строк");
            runOverflowed_ = true;
            return;
        }
        run_->add(std::move(*stored));
    }

    ParsedTransfer result_;
    int lineNo_ = 0;
    TransferSubject* subject_ = nullptr;
    TransferTopic* topic_ = nullptr;
    TransferLesson* lesson_ = nullptr;
    TransferTest* test_ = nullptr;
    // The Field bits already given for test_; testHeading resets it.
    unsigned given_ = 0;
    // The text that quoted lines go into; it is null when no text is open.
    TStringArray* run_ = nullptr;
    bool runOverflowed_ = false;
    // Where the nodes of a heading with no parent go, so that what follows it reads on.
    TransferSubject scratchSubject_;
    TransferTopic scratchTopic_;
    TransferLesson scratchLesson_;
};

}  // namespace

// Each call uses a fresh Parser, so line numbers and pointers never carry over from an earlier
// text.
ParsedTransfer readTransfer(std::string_view text) {
    return Parser().run(text);
}

}  // namespace klio::kliokb::transfer
