/*
 * Turns a catalogue choice into export files and writes them. planExport reads names from the
 * catalogue and lesson texts through a LessonStore kept in code page 866, and Writer lays them out
 * as one file or as one file per lesson. exportLessons writes each file into the export directory,
 * counts the successes and collects the failed paths, which describeExport turns into the user's
 * message. The chosen code sets the scope: one lesson when both topic and lesson are set, a topic
 * when only the topic is, and otherwise the whole subject.
 */
#include "app/export.h"

#include <cstdio>
#include <optional>

#include "common/codepage.h"
#include "kb/lessonstore.h"

namespace klio::app {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kSubjectLabel = "Предмет :";
constexpr const char* kTopicLabel = "Тема :";
constexpr const char* kLessonLabel = "Урок :";

// Builds one file in code page 866, the code page of the knowledge base's own files.
class Writer {
  public:
    // Every line, empty ones too, ends in CR LF, so the bytes also end with a line end after the
    // last line.
    void line(const std::string& oem) { bytes_ += oem + kLineEnd; }
    void labelled(const char* label, const std::string& oemName) {
        // The labels are UTF-8 constants; they are converted to 866 to match the names, which come
        // from the files already in 866.
        line(cp::utf8ToCp866(label) + oemName);
    }
    void empty() { line({}); }
    void text(const TStringArray& lines) {
        for (const std::string& l : lines.lines()) line(l);
    }
    // Bytes are built in 866 throughout and converted to 1251 only once, here, for the ANSI
    // export.
    std::string take(bool oem) { return oem ? bytes_ : cp::cp866ToCp1251(bytes_); }

  private:
    std::string bytes_;
};

// Names and texts as the files hold them (866), whatever the edition keeps in memory.
class Source {
  public:
    explicit Source(KnowledgeBase& kb)
        : names_(kb.catalogue().load()),
          store_(kb.notices(), kb.state(), TextCodec::identity(), kb.env(), kb.directory()) {}

    bool ok() const { return names_.has_value(); }
    const CatalogueImage& names() const { return *names_; }
    // The text of a lesson that has a name and a readable text.
    std::optional<TStringArray> exported(CatalogueCode lesson) const {
        if (names_->lessonName(lesson).empty()) return std::nullopt;
        return store_.lessonText(lesson);
    }

  private:
    std::optional<CatalogueImage> names_;
    LessonStore store_;
};

CatalogueCode lessonCode(CatalogueCode topic, int slot) {
    return code::make(code::subject(topic), code::topic(topic), slot);
}

void writeLessonFile(Writer& w, const Source& src, CatalogueCode lesson,
                     const std::optional<TStringArray>& text) {
    w.labelled(kSubjectLabel, src.names().subjectName(lesson));
    w.labelled(kTopicLabel, src.names().topicName(lesson));
    w.labelled(kLessonLabel, src.names().lessonName(lesson));
    w.empty();
    // Without a text, only the three labels and an empty line are written. A single-lesson export
    // can reach here with no text.
    if (text) w.text(*text);
}

// The lessons of a topic in the one-file layout.
void writeTopicLessons(Writer& w, const Source& src, CatalogueCode topic) {
    // In the one-file layout, each exported lesson is set off by an empty line, its label and
    // another empty line.
    for (int slot = 0; slot < kSlots; ++slot) {
        const CatalogueCode lesson = lessonCode(topic, slot);
        if (auto text = src.exported(lesson)) {
            w.empty();
            w.labelled(kLessonLabel, src.names().lessonName(lesson));
            w.empty();
            w.text(*text);
        }
    }
}

void addPerLessonFiles(std::vector<ExportedFile>& files, const Source& src, CatalogueCode topic,
                       bool oem) {
    for (int slot = 0; slot < kSlots; ++slot) {
        const CatalogueCode lesson = lessonCode(topic, slot);
        if (auto text = src.exported(lesson)) {
            Writer w;
            writeLessonFile(w, src, lesson, text);
            // Each lesson gets its own Writer, and the file name comes from the lesson's code.
            files.push_back({perLessonFileName(lesson, oem), w.take(oem)});
        }
    }
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    // A slash is added only when the directory lacks one: "EXPORT" and "a.txt" give
    // "EXPORT/a.txt", and "out/" gives "out/a.txt".
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace

std::string perLessonFileName(CatalogueCode lesson, bool oem) {
    char hex[8];
    // Shifting by 4 drops the test nibble, and %x writes lower case: a code of 0x12A3 gives "12a",
    // so the file is "expans.12a".
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(lesson >> 4));
    return std::string(oem ? "expoem." : "expans.") + hex;
}

std::vector<ExportedFile> planExport(KnowledgeBase& kb, CatalogueCode chosen, bool oneFile,
                                     bool oem) {
    std::vector<ExportedFile> files;
    // Both a missing subject and an unreadable catalogue give an empty plan, which exportLessons
    // reports as nothing written.
    if (!code::hasSubject(chosen)) return files;
    const Source src(kb);
    if (!src.ok()) return files;
    const std::string single = oem ? "export.oem" : "export.ans";
    // With both topic and lesson set, one file is made for that lesson, whatever oneFile says.
    if (code::topic(chosen) != code::kNone && code::lesson(chosen) != code::kNone) {
        const CatalogueCode lesson = lessonCode(chosen, code::lesson(chosen));
        Writer w;
        writeLessonFile(w, src, lesson, src.exported(lesson));
        files.push_back({single, w.take(oem)});
    } else if (code::topic(chosen) != code::kNone) {
        // For a topic in the per-lesson layout, the per-lesson files are the whole plan and no
        // single file is added.
        if (!oneFile) {
            addPerLessonFiles(files, src, chosen, oem);
            return files;
        }
        Writer w;
        w.labelled(kSubjectLabel, src.names().subjectName(chosen));
        w.labelled(kTopicLabel, src.names().topicName(chosen));
        writeTopicLessons(w, src, chosen);
        files.push_back({single, w.take(oem)});
    } else {
        Writer w;
        w.labelled(kSubjectLabel, src.names().subjectName(chosen));
        for (int t = 0; t < kSlots; ++t) {
            const CatalogueCode topic = code::make(code::subject(chosen), t);
            // Unnamed topics are skipped. A named topic with no exported lessons still gets its
            // label in the one-file layout.
            if (src.names().topicName(topic).empty()) continue;
            if (!oneFile) {
                addPerLessonFiles(files, src, topic, oem);
                continue;
            }
            w.empty();
            w.labelled(kTopicLabel, src.names().topicName(topic));
            writeTopicLessons(w, src, topic);
        }
        // In the per-lesson layout, the subject label written above is discarded, since only the
        // per-lesson files are returned.
        if (oneFile) files.push_back({single, w.take(oem)});
    }
    return files;
}

ExportReport exportLessons(KnowledgeBase& kb, CatalogueCode chosen, const ExportOptions& options) {
    ExportReport report;
    const std::vector<ExportedFile> files = planExport(kb, chosen, options.oneFile, options.oem);
    // An empty plan returns before the export directory is opened or made.
    if (files.empty()) return report;
    const auto dir = kb::Directory::openMaking(options.directory, &kb.directory());
    if (!dir) {
        // A directory that cannot be opened or made is the only failure listed, under the name the
        // user gave.
        report.failed.push_back(options.directory);
        return report;
    }
    for (const ExportedFile& f : files) {
        // A file exported onto any file system: written once renamed in, even where the
        // directory cannot be flushed.
        if (kb::replaceFile(kb.env(), *dir, f.name, f.bytes, {},
                            kb::DirectorySync::WhereSupported)) {
            ++report.filesWritten;
        } else {
            // A failed file is listed by its path as the user wrote it, joined to the directory
            // option.
            report.failed.push_back(joinPath(options.directory, f.name));
        }
    }
    return report;
}

std::string describeExport(const ExportReport& report, const ExportOptions& options) {
    // An empty directory option stands for the knowledge-base directory and is shown in words.
    const std::string where = options.directory.empty() ? "каталог базы знаний" : options.directory;
    std::string text =
        "Записано файлов: " + std::to_string(report.filesWritten) + " (" + where + ")";
    if (report.failed.empty()) return text;
    // Each failed path goes on its own line after the count, e.g. "Записано файлов: 2
    // (EXPORT).\nНе удалось записать:\nEXPORT/expoem.12a".
    text += ".\nНе удалось записать:";
    for (const std::string& f : report.failed) text += "\n" + f;
    return text;
}

}  // namespace klio::app
