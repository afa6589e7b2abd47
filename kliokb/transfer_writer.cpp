#include "kliokb/transfer_writer.h"

#include <type_traits>
#include <utility>

#include "kliokb/transfer_chars.h"
#include "kliokb/transfer_format.h"

namespace klio::kliokb::transfer {
namespace {

constexpr std::size_t kPiece = std::size_t{64} << 10;

std::string_view flag(std::uint16_t value) {
    return value != 0 ? kYes : kNo;
}

}  // namespace

TransferStream::TransferStream(Sink sink) : sink_(std::move(sink)) {
    out_.reserve(2 * kPiece);
    start();
    line(kFormatComment);
}

// Blocks are separated by one blank line; lines inside a block follow each other.
void TransferStream::start() {
    if (any_) out_ += '\n';
    any_ = true;
}

void TransferStream::line(std::string_view text) {
    out_ += text;
    out_ += '\n';
}

void TransferStream::labelled(std::string_view label, std::string_view stored) {
    out_ += label;
    appendStoredAsUtf8(out_, stored);
    out_ += '\n';
}

void TransferStream::storedLine(std::string_view stored) {
    out_ += kQuote;
    if (!stored.empty()) out_ += ' ';
    labelled("", stored);
}

template <typename Lines>
void TransferStream::text(std::string_view label, const Lines& lines) {
    line(label);
    if constexpr (std::is_same_v<Lines, TStringArray>) {
        for (const std::string& stored : lines.lines()) storedLine(stored);
    } else {
        lines.forEach([this](std::string_view stored) { storedLine(stored); });
    }
}

void TransferStream::subject(const std::string& name) {
    start();
    labelled(kSubjectHeading, name);
    spill();
}

void TransferStream::topic(const std::string& name) {
    start();
    labelled(kTopicHeading, name);
}

template <typename Record>
void TransferStream::record(const Record& record) {
    start();
    out_ += kTime;
    out_ += ' ';
    out_ += std::to_string(record.time);
    out_ += '\n';
    out_ += kHard;
    out_ += ' ';
    line(flag(record.hard));
    out_ += kReady;
    out_ += ' ';
    line(flag(record.ready));
    text(kTask, record.task);
    text(kAnswer, record.answer);
    text(kHint, record.hint);
}

template <typename Test>
void TransferStream::test(const Test& test) {
    start();
    labelled(kTestHeading, test.name);
    if (test.record) record(*test.record);
}

template <typename Lesson>
void TransferStream::anyLesson(const Lesson& lesson) {
    start();
    labelled(kLessonHeading, lesson.name);
    if (lesson.text) {
        start();
        text(kLessonText, *lesson.text);
    }
    for (const auto& t : lesson.tests) test(t);
    spill();
}

void TransferStream::lesson(const TransferLesson& lesson) {
    anyLesson(lesson);
}

void TransferStream::lesson(const WalkedLesson& lesson) {
    anyLesson(lesson);
}

void TransferStream::spill() {
    if (out_.size() < kPiece) return;
    sink_(out_);
    out_.clear();
}

void TransferStream::finish() {
    if (!out_.empty()) sink_(out_);
    out_.clear();
}

std::string writeTransfer(const TransferBase& base) {
    std::string whole;
    TransferStream out([&](std::string_view piece) { whole += piece; });
    for (const TransferSubject& subject : base.subjects) {
        out.subject(subject.name);
        for (const TransferTopic& topic : subject.topics) {
            out.topic(topic.name);
            for (const TransferLesson& lesson : topic.lessons) out.lesson(lesson);
        }
    }
    out.finish();
    return whole;
}

}  // namespace klio::kliokb::transfer
