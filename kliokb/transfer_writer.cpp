#include "kliokb/transfer_writer.h"

#include "kliokb/transfer_chars.h"
#include "kliokb/transfer_format.h"

namespace klio::kliokb::transfer {
namespace {

// Blocks are separated by one blank line; lines inside a block follow each other.
class Blocks {
  public:
    void start() {
        if (!out_.empty()) out_ += '\n';
    }
    void line(std::string_view text) {
        out_ += text;
        out_ += '\n';
    }
    void labelled(std::string_view label, std::string_view stored) {
        out_ += label;
        appendStoredAsUtf8(out_, stored);
        out_ += '\n';
    }
    void text(std::string_view label, const TStringArray& lines) {
        line(label);
        for (const std::string& stored : lines.lines()) {
            out_ += kQuote;
            if (!stored.empty()) out_ += ' ';
            labelled("", stored);
        }
    }
    std::string take() { return std::move(out_); }

  private:
    std::string out_;
};

std::string_view flag(std::uint16_t value) {
    return value != 0 ? kYes : kNo;
}

void writeTest(Blocks& out, const TransferTest& test) {
    out.start();
    out.labelled(kTestHeading, test.name);
    if (!test.record) return;
    const TypeTest& record = *test.record;
    out.start();
    out.line(std::string(kTime) + " " + std::to_string(record.time));
    out.line(std::string(kHard) + " " + std::string(flag(record.hard)));
    out.line(std::string(kReady) + " " + std::string(flag(record.ready)));
    out.text(kTask, record.task);
    out.text(kAnswer, record.answer);
    out.text(kHint, record.hint);
}

}  // namespace

std::string writeTransfer(const TransferBase& base) {
    Blocks out;
    out.start();
    out.line(kFormatComment);
    for (const TransferSubject& subject : base.subjects) {
        out.start();
        out.labelled(kSubjectHeading, subject.name);
        for (const TransferTopic& topic : subject.topics) {
            out.start();
            out.labelled(kTopicHeading, topic.name);
            for (const TransferLesson& lesson : topic.lessons) {
                out.start();
                out.labelled(kLessonHeading, lesson.name);
                if (lesson.text) {
                    out.start();
                    out.text(kLessonText, *lesson.text);
                }
                for (const TransferTest& test : lesson.tests) writeTest(out, test);
            }
        }
    }
    return out.take();
}

}  // namespace klio::kliokb::transfer
