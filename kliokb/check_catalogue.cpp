/*
 * Builds the texts that name catalogue nodes in findings and runs the checks that need only the
 * catalogue image and its file size. printable turns stored code page 866 bytes into one UTF-8
 * line, nodeLabel joins the names along a node's path through printable, and checkCatalogue
 * reports a wrong file size, names made only of blanks, and named nodes whose parent slot is free.
 * Every finding goes to the caller's Findings under Place::Catalogue, ordered by the node's code
 * where it has one.
 */
#include "kliokb/check_catalogue.h"

#include "common/codepage.h"

namespace klio::kliokb::check {
namespace {

constexpr const char* kFile = "predmets.txt";
constexpr const char* kUnnamed = "?";

// Level::Test and every other level not matched above fall to the default word.
const char* levelWord(Level level) {
    switch (level) {
        case Level::Subject:
            return "предмет";
        case Level::Topic:
            return "тема";
        case Level::Lesson:
            return "урок";
        default:
            return "тест";
    }
}

// What a name under a freed slot of the parent's level is reported as.
const char* underFreedParent(Level parent) {
    // Only Subject and Topic have their own text; every other parent level, Lesson included, takes
    // the last one. Callers pass parentOf(level) of a topic, lesson or test.
    switch (parent) {
        case Level::Subject:
            return ": имя записано под пустым предметом, программы его не покажут";
        case Level::Topic:
            return ": имя записано под пустой темой, программы его не покажут";
        default:
            return ": имя записано под пустым уроком, программы его не покажут";
    }
}

}  // namespace

std::string printable(std::string_view bytes) {
    // Control bytes are replaced before the code page conversion, so a stored newline or tab
    // cannot break a finding across printed lines.
    std::string clean(bytes);
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return cp::cp866ToUtf8(clean);
}

std::string nodeLabel(const CatalogueImage& names, Level level, CatalogueCode code) {
    std::string path;
    bool anyName = false;
    // Walks from the subject down to `level` itself, each name looked up with the node's own code
    // at a shallower level: for a lesson, l runs 0, 1, 2 and gives the subject, topic and lesson
    // names.
    for (int l = 0; l <= static_cast<int>(level); ++l) {
        const std::string name = names.name(static_cast<Level>(l), code);
        if (l > 0) path += " / ";
        path += name.empty() ? kUnnamed : printable(name);
        anyName = anyName || !name.empty();
    }
    std::string label = std::string(levelWord(level)) + " " + hex(code, 4);
    // The path is shown only when at least one level has a name; a node with none prints as its
    // level word and code alone.
    if (anyName) label += " «" + path + "»";
    return label;
}

void checkCatalogue(const CatalogueImage& names, std::optional<std::uint64_t> fileSize,
                    Findings& findings) {
    // A nullopt size skips this check rather than reporting anything.
    if (fileSize && *fileSize != CatalogueImage::kFileSize)
        findings.add(Weight::Damage, Place::Catalogue,
                     std::string(kFile) + ": размер " + groupedNumber(*fileSize) +
                         " байт, а должен быть " + groupedNumber(CatalogueImage::kFileSize));
    // Every named node whose parent slot is free: deleting refuses a parent with children,
    // so only damage or a hand edit puts one there.
    auto unreachable = [&](Level level, CatalogueCode node) {
        findings.add(Weight::Damage, Place::Catalogue,
                     std::string(kFile) + ": " + nodeLabel(names, level, node) +
                         underFreedParent(parentOf(level)),
                     node);
    };
    // A name of blanks shows as a free slot: the node can be neither chosen nor told apart.
    auto blank = [&](Level level, CatalogueCode node) {
        const std::string name = names.name(level, node);
        // An empty name is a free slot, not a blank one; isBlankName decides for every other name.
        if (name.empty() || !isBlankName(name)) return;
        findings.add(Weight::Damage, Place::Catalogue,
                     std::string(kFile) + ": " + levelWord(level) + " " + hex(node, 4) +
                         ": имя из одних пробелов, программы покажут его как свободное место",
                     node);
    };
    // First pass: every slot at all four levels, free or not, so a blank name is found even under
    // a free parent.
    for (int s = 0; s < kSubjectSlots; ++s) {
        blank(Level::Subject, code::make(s));
        for (int t = 0; t < kSlots; ++t) {
            blank(Level::Topic, code::make(s, t));
            for (int l = 0; l < kSlots; ++l) {
                blank(Level::Lesson, code::make(s, t, l));
                for (int k = 0; k < kSlots; ++k) blank(Level::Test, code::make(s, t, l, k));
            }
        }
    }
    // Second pass: a node is reported only when it has a name and its direct parent's slot is
    // empty.
    for (int s = 0; s < kSubjectSlots; ++s) {
        const bool subjectFree = names.subjectName(code::make(s)).empty();
        for (int t = 0; t < kSlots; ++t) {
            const CatalogueCode topic = code::make(s, t);
            const bool topicFree = names.topicName(topic).empty();
            if (!topicFree && subjectFree) unreachable(Level::Topic, topic);
            for (int l = 0; l < kSlots; ++l) {
                const CatalogueCode lesson = code::make(s, t, l);
                const bool lessonFree = names.lessonName(lesson).empty();
                if (!lessonFree && topicFree) unreachable(Level::Lesson, lesson);
                // Tests under a named lesson have a parent to reach them; only the tests under a
                // free lesson are scanned.
                if (!lessonFree) continue;
                for (int k = 0; k < kSlots; ++k) {
                    const CatalogueCode test = code::make(s, t, l, k);
                    if (!names.testName(test).empty()) unreachable(Level::Test, test);
                }
            }
        }
    }
}

}  // namespace klio::kliokb::check
