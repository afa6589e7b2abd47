/*
 * Serializes a knowledge-base tree into the transfer text, building it in a growable buffer that
 * is handed to the sink once a subject or lesson ends with at least kPiece bytes buffered. Callers
 * feed subject, topic and lesson in tree order and end with finish; writeTransfer does this for a
 * parsed tree and joins the pieces into one string. The constructor writes the format comment
 * first, and start puts a blank line before each later block. Lessons from a parsed file and from
 * a store walk share the templates anyLesson, test and record.
 */
#include "kliokb/transfer_writer.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "kliokb/transfer_chars.h"
#include "kliokb/transfer_format.h"

namespace klio::kliokb::transfer {
namespace {

// The spill threshold; the constructor reserves twice this much room up front.
constexpr std::size_t kPiece = std::size_t{64} << 10;

std::string_view flag(std::uint16_t value) {
    return value != 0 ? kYes : kNo;
}

}  // namespace

void TransferStream::Piece::grow(std::size_t n) {
    // The buffer at least doubles, and more when one request needs it. Example: with a size of 128
    // KB, 100 KB used and 200 KB asked for, it grows to max(256 KB, 300 KB), which is 300 KB.
    bytes_.resize(std::max(2 * bytes_.size(), used_ + n));
}

TransferStream::TransferStream(Sink sink) : sink_(std::move(sink)) {
    out_.room(2 * kPiece);
    start();
    line(kFormatComment);
}

// Blocks are separated by one blank line; lines inside a block follow each other.
void TransferStream::start() {
    if (any_) out_.append('\n');
    any_ = true;
}

void TransferStream::line(std::string_view text) {
    out_.append(text);
    out_.append('\n');
}

void TransferStream::labelled(std::string_view label, std::string_view stored) {
    out_.append(label);
    // Four bytes of room per stored byte are reserved for writeStoredAsUtf8 to write into in
    // place, and the end it returns is what commit counts.
    out_.commit(writeStoredAsUtf8(out_.room(4 * stored.size()), stored));
    out_.append('\n');
}

void TransferStream::storedLine(std::string_view stored) {
    out_.append(kQuote);
    // An empty line is written as the bare quote, which the reader's textLine reads back as empty.
    if (!stored.empty()) out_.append(' ');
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
    out_.append(kTime);
    out_.append(' ');
    line(std::to_string(record.time));
    out_.append(kHard);
    out_.append(' ');
    line(flag(record.hard));
    out_.append(kReady);
    out_.append(' ');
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
    // Called only after a subject heading or a whole lesson, so a piece can run past kPiece by up
    // to one lesson.
    if (out_.bytes().size() < kPiece) return;
    sink_(out_.bytes());
    out_.clear();
}

void TransferStream::finish() {
    if (!out_.bytes().empty()) sink_(out_.bytes());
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
