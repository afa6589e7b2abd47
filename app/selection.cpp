#include "app/selection.h"

#include <algorithm>

#include "register/progress_report.h"

namespace klio::app {
namespace {

using Word = unsigned;

// The catalogue or register operation behind each level.
struct LevelOps {
    std::string (*name)(KnowledgeBase&, Word code);
    void (*setName)(KnowledgeBase&, Word code, const std::string& name);
    // `choice` is the current code word of the level's chain.
    void (*add)(KnowledgeBase&, Word choice, const std::string& name);
    void (*remove)(KnowledgeBase&, Word code);
    std::size_t longest;
};

CatalogueCode cc(Word w) {
    return static_cast<CatalogueCode>(w);
}
StudentCode sc(Word w) {
    return static_cast<StudentCode>(w);
}

const std::array<LevelOps, kLevelCount> kOps{{
    {[](KnowledgeBase& kb, Word c) { return kb.catalogue().subjectName(cc(c)); },
     [](KnowledgeBase& kb, Word c, const std::string& n) {
         kb.catalogue().setSubjectName(cc(c), n);
     },
     [](KnowledgeBase& kb, Word, const std::string& n) { kb.catalogue().addSubject(n); },
     [](KnowledgeBase& kb, Word c) { kb.catalogue().deleteSubject(cc(c)); }, Catalogue::kNameWidth},
    {[](KnowledgeBase& kb, Word c) { return kb.catalogue().topicName(cc(c)); },
     [](KnowledgeBase& kb, Word c, const std::string& n) { kb.catalogue().setTopicName(cc(c), n); },
     [](KnowledgeBase& kb, Word w, const std::string& n) { kb.catalogue().addTopic(cc(w), n); },
     [](KnowledgeBase& kb, Word c) { kb.catalogue().deleteTopic(cc(c)); }, Catalogue::kNameWidth},
    {[](KnowledgeBase& kb, Word c) { return kb.catalogue().lessonName(cc(c)); },
     [](KnowledgeBase& kb, Word c, const std::string& n) {
         kb.catalogue().setLessonName(cc(c), n);
     },
     [](KnowledgeBase& kb, Word w, const std::string& n) { kb.catalogue().addLesson(cc(w), n); },
     [](KnowledgeBase& kb, Word c) { kb.catalogue().deleteLesson(cc(c)); }, Catalogue::kNameWidth},
    {[](KnowledgeBase& kb, Word c) { return kb.catalogue().testName(cc(c)); },
     [](KnowledgeBase& kb, Word c, const std::string& n) { kb.catalogue().setTestName(cc(c), n); },
     [](KnowledgeBase& kb, Word w, const std::string& n) { kb.catalogue().addTest(cc(w), n); },
     [](KnowledgeBase& kb, Word c) { kb.catalogue().deleteTest(cc(c)); },
     Catalogue::kTestNameWidth},
    {[](KnowledgeBase& kb, Word c) { return kb.journal().groupName(sc(c)); },
     [](KnowledgeBase& kb, Word c, const std::string& n) { kb.journal().setGroupName(sc(c), n); },
     [](KnowledgeBase& kb, Word, const std::string& n) { kb.journal().addGroup(n); },
     [](KnowledgeBase& kb, Word c) { kb.journal().deleteGroup(sc(c)); }, Register::kGroupNameWidth},
    {[](KnowledgeBase& kb, Word c) { return kb.journal().studentName(sc(c)); },
     [](KnowledgeBase& kb, Word c, const std::string& n) { kb.journal().setStudentName(sc(c), n); },
     [](KnowledgeBase& kb, Word w, const std::string& n) { kb.journal().addStudent(sc(w), n); },
     [](KnowledgeBase& kb, Word c) { kb.journal().deleteStudent(sc(c)); },
     Register::kStudentNameWidth},
}};

const LevelOps& opsOf(Level level) {
    return kOps[static_cast<std::size_t>(level)];
}

}  // namespace

std::optional<Level> levelOfField(int field, int fieldBase) {
    for (int l = 0; l < kLevelCount; ++l)
        if (fieldOf(static_cast<Level>(l), fieldBase) == field) return static_cast<Level>(l);
    return std::nullopt;
}

std::size_t longestName(Level level) {
    return opsOf(level).longest;
}

std::optional<Level> Selection::current() const {
    return levelOfField(kb_.state().currentField, fieldBase_);
}

void Selection::setCurrent(Level level) {
    kb_.state().currentField = fieldOf(level, fieldBase_);
}

unsigned Selection::word(Level level) const {
    const ProgramState& state = kb_.state();
    return inCatalogue(level) ? state.currentCode : state.currentStudent;
}

void Selection::setWord(Level level, unsigned word) {
    ProgramState& state = kb_.state();
    if (inCatalogue(level))
        state.currentCode = static_cast<CatalogueCode>(word);
    else
        state.currentStudent = static_cast<StudentCode>(word);
}

int Selection::slot(Level level) const {
    return slotIn(level, word(level));
}

void Selection::setSlot(Level level, int slot) {
    setWord(level, withSlotIn(level, word(level), slot));
}

void Selection::clearFrom(Level level) {
    unsigned w = word(level);
    for (int l = static_cast<int>(level); l <= static_cast<int>(chainEnd(level)); ++l)
        w = withSlotIn(static_cast<Level>(l), w, kNoSlot);
    setWord(level, w);
}

std::optional<Level> Selection::missingParent(Level level) const {
    if (headsChain(level) || chosen(parentOf(level))) return std::nullopt;
    return parentOf(level);
}

void Selection::enter(Level level) {
    kb_.state().reportShown = false;
    setCurrent(level);
    clearFrom(level);
}

std::optional<Level> Selection::cancelCurrent() {
    const auto level = current();
    if (level) clearFrom(*level);
    return level;
}

void Selection::reset() {
    ProgramState& state = kb_.state();
    state.currentCode = kNoCode;
    state.currentStudent = kNoStudent;
    state.reportShown = false;
}

std::optional<std::vector<std::string>> Selection::report() {
    auto lines = buildProgressReport(kb_.journal(), kb_.catalogue(), kb_.state());
    if (lines) kb_.state().reportShown = true;
    return lines;
}

bool Selection::showsReport() const {
    return kb_.state().reportShown;
}

void Selection::listEmptied() {
    kb_.state().reportShown = false;
}

bool Selection::isSlotRow(Level level, int row) const {
    return !showsReport() && row >= 0 && row < slotCount(level);
}

bool Selection::pick(int row) {
    const auto level = current();
    if (!level || !isSlotRow(*level, row)) return false;
    setSlot(*level, row);
    return true;
}

unsigned Selection::slotCode(Level level, int slot) const {
    unsigned w = word(level);
    for (int l = static_cast<int>(level); l <= static_cast<int>(chainEnd(level)); ++l)
        w = withSlotIn(static_cast<Level>(l), w, kNoSlot);
    return withSlotIn(level, w, slot);
}

std::vector<std::string> Selection::names(Level level) {
    CollapsingNotices::Scope once(kb_.collapsingNotices());
    std::vector<std::string> out;
    for (int slot = 0; slot < slotCount(level); ++slot)
        out.push_back(opsOf(level).name(kb_, slotCode(level, slot)));
    return out;
}

RenameCheck Selection::checkRename(Level level, const std::string& name, int row) {
    if (isBlankName(name)) return RenameCheck::Empty;
    if (name.size() > longestName(level)) return RenameCheck::TooLong;
    const std::vector<std::string> taken = names(level);
    if (std::find(taken.begin(), taken.end(), name) != taken.end()) return RenameCheck::Taken;
    if (!isSlotRow(level, row)) return RenameCheck::NoRow;
    return RenameCheck::Ok;
}

void Selection::rename(Level level, int row, const std::string& name) {
    if (!isSlotRow(level, row)) return;
    opsOf(level).setName(kb_, slotCode(level, row), name);
}

void Selection::add(Level level, const std::string& name) {
    opsOf(level).add(kb_, word(level), name);
}

void Selection::remove(Level level, int row) {
    const int target = isSlotRow(level, row) ? row : kNoSlot;
    const unsigned code = withSlotIn(level, word(level), target);
    if (slot(level) == target) setSlot(level, kNoSlot);
    opsOf(level).remove(kb_, code);
}

}  // namespace klio::app
