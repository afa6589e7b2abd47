#include "register/progress_report.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace klio {

namespace {

const Notice kNoStudentChosen{"Внимание!", "Сначала выберите имя студента и предметную область",
                              "Вывод журнала доступен после выбора предметной области и студента",
                              std::nullopt, WinIcon::Exclamation};
const Notice kBadQuery{"Внимание!", "Ошибка в запросе оценки", "Ошибка в запросе оценки",
                       std::nullopt, WinIcon::Stop};

constexpr int kSubjects = kSubjectSlots;
constexpr std::size_t kNameColumn = 55;

// Builds the lines of one report; labels are converted once to the in-memory code page.
class ReportWriter {
  public:
    ReportWriter(Register& journal, CatalogueImage catalogue, std::optional<std::string> marks,
                 StudentCode who, CatalogueCode choice)
        : journal_(journal),
          catalogue_(std::move(catalogue)),
          marks_(std::move(marks)),
          who_(who),
          test_(code::test(choice)),
          codec_(journal.context().codec),
          subjectLabel_(codec_.fromUtf8("Предмет : ")),
          topicLabel_(codec_.fromUtf8("Тема    : ")),
          lessonLabel_(codec_.fromUtf8("Урок    : ")) {}

    // The codes markOf is asked with keep the choice's test field; it plays no part.
    CatalogueCode subjectCode(int s) const {
        return code::make(s, code::kNone, code::kNone, test_);
    }
    CatalogueCode topicCode(int s, int t) const { return code::make(s, t, code::kNone, test_); }
    CatalogueCode lessonCode(int s, int t, int l) const { return code::make(s, t, l, test_); }

    // From the block read once; when it did not read, each query asks the register again and
    // so reports the failure as its own.
    int markOf(CatalogueCode c) {
        return marks_ ? Register::markInBlock(*marks_, c, catalogue_)
                      : journal_.markOf(who_, c, catalogue_);
    }
    void header() {
        lines_.push_back(codec_.fromUtf8("Группа  : ") + journal_.groupName(who_) +
                         codec_.fromUtf8("        Студент : ") + journal_.studentName(who_));
    }
    void empty() { lines_.emplace_back(); }

    void subject(int s, int mark = kNoMark) {
        lines_.push_back(line(subjectLabel_, catalogue_.subjectName(subjectCode(s)), mark));
    }
    void topic(int s, int t, int mark = kNoMark) {
        lines_.push_back(line(topicLabel_, catalogue_.topicName(topicCode(s, t)), mark));
    }
    void lesson(int s, int t, int l, int mark) {
        lines_.push_back(line(lessonLabel_, catalogue_.lessonName(lessonCode(s, t, l)), mark));
    }
    // Lesson lines for every lesson of the topic that has tests.
    void lessonsOf(int s, int t) {
        for (int l = 0; l < kSlots; ++l) {
            const int m = markOf(lessonCode(s, t, l));
            if (m >= 0) lesson(s, t, l, m);
        }
    }

    std::vector<std::string> take() { return std::move(lines_); }

  private:
    static constexpr int kNoMark = -1;

    // The label, the name (file bytes, converted in place to the in-memory code page) as
    // "%-55s", padded on the right and never cut, and " - " with the school mark (stored marks
    // 0..3 are marks 2..5) unless there is none: built in one buffer.
    std::string line(const std::string& label, const std::string& fileName, int stored) const {
        std::string out;
        out.reserve(label.size() + std::max(fileName.size(), kNameColumn) + 4);
        out += label;
        const std::size_t at = out.size();
        out += fileName;
        codec_.fromFileInPlace(out.data() + at, fileName.size());
        if (fileName.size() < kNameColumn) out.append(kNameColumn - fileName.size(), ' ');
        if (stored != kNoMark) {
            out += " - ";
            out += static_cast<char>('0' + stored + 2);
        }
        return out;
    }

    Register& journal_;
    CatalogueImage catalogue_;          // read once for the whole report
    std::optional<std::string> marks_;  // the student's marks block, likewise
    StudentCode who_;
    int test_;
    TextCodec codec_;
    std::string subjectLabel_;
    std::string topicLabel_;
    std::string lessonLabel_;
    std::vector<std::string> lines_;
};

}  // namespace

std::optional<std::vector<std::string>> buildProgressReport(Register& journal, Catalogue& catalogue,
                                                            const ProgramState& state) {
    const StudentCode who = state.currentStudent;
    if (student::group(who) == student::kNone || student::slot(who) == student::kNone) {
        journal.context().notices.report(kNoStudentChosen);
        return std::nullopt;
    }
    const CatalogueCode choice = state.currentCode;
    const int s = code::subject(choice);
    const int t = code::topic(choice);
    const int l = code::lesson(choice);
    auto image = catalogue.load();
    if (!image) return std::nullopt;
    ReportWriter out(journal, std::move(*image), journal.marksBlock(who, false), who, choice);

    auto refuse = [&] {
        journal.context().notices.report(kBadQuery);
        return std::nullopt;
    };

    if (s == code::kNone) {  // D: every subject and its topics, no lessons
        out.header();
        out.empty();
        for (int subject = 0; subject < kSubjects; ++subject) {
            const int m = out.markOf(out.subjectCode(subject));
            if (m < 0) continue;
            out.empty();
            out.subject(subject, m);
            out.empty();
            for (int topic = 0; topic < kSlots; ++topic) {
                const int tm = out.markOf(out.topicCode(subject, topic));
                if (tm >= 0) out.topic(subject, topic, tm);
            }
        }
    } else if (t == code::kNone) {  // C: one subject with its topics and lessons
        const int m = out.markOf(out.subjectCode(s));
        if (m < 0) return refuse();
        out.header();
        out.empty();
        out.subject(s, m);
        for (int topic = 0; topic < kSlots; ++topic) {
            const int tm = out.markOf(out.topicCode(s, topic));
            if (tm < 0) continue;
            out.empty();
            out.empty();
            out.topic(s, topic, tm);
            out.empty();
            out.lessonsOf(s, topic);
        }
    } else if (l == code::kNone) {  // B: one topic with its lessons
        const int m = out.markOf(out.topicCode(s, t));
        if (m < 0) return refuse();
        out.header();
        out.empty();
        out.empty();
        out.subject(s);
        out.empty();
        out.topic(s, t, m);
        out.empty();
        out.lessonsOf(s, t);
    } else {  // A: one lesson
        const int m = out.markOf(out.lessonCode(s, t, l));
        if (m < 0) return refuse();
        out.header();
        out.empty();
        out.empty();
        out.subject(s);
        out.topic(s, t);
        out.lesson(s, t, l, m);
    }
    return out.take();
}

}  // namespace klio
