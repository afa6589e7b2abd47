#include "app/selection.h"

#include <algorithm>

#include "register/progress_report.h"

namespace klio::app {
namespace {

CatalogueCode cc(unsigned w) {
    return static_cast<CatalogueCode>(w);
}
StudentCode sc(unsigned w) {
    return static_cast<StudentCode>(w);
}

}  // namespace

std::optional<Level> levelOfField(int field, int fieldBase) {
    for (int l = 0; l < kLevelCount; ++l)
        if (fieldOf(static_cast<Level>(l), fieldBase) == field) return static_cast<Level>(l);
    return std::nullopt;
}

std::size_t longestName(Level level) {
    switch (level) {
        case Level::Test:
            return Catalogue::kTestNameWidth;
        case Level::Group:
            return Register::kGroupNameWidth;
        case Level::Student:
            return Register::kStudentNameWidth;
        default:
            return Catalogue::kNameWidth;
    }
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

std::string Selection::nameAt(Level level, unsigned code) {
    return inCatalogue(level) ? kb_.catalogue().name(level, cc(code))
                              : kb_.journal().name(level, sc(code));
}

std::vector<std::string> Selection::names(Level level) {
    CollapsingNotices::Scope once(kb_.collapsingNotices());
    std::vector<std::string> out;
    for (int slot = 0; slot < slotCount(level); ++slot)
        out.push_back(nameAt(level, slotCode(level, slot)));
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
    const unsigned code = slotCode(level, row);
    if (inCatalogue(level))
        kb_.catalogue().setName(level, cc(code), name);
    else
        kb_.journal().setName(level, sc(code), name);
}

void Selection::add(Level level, const std::string& name) {
    if (inCatalogue(level))
        kb_.catalogue().add(level, cc(word(level)), name);
    else
        kb_.journal().add(level, sc(word(level)), name);
}

void Selection::remove(Level level, int row) {
    const int target = isSlotRow(level, row) ? row : kNoSlot;
    const unsigned code = withSlotIn(level, word(level), target);
    if (slot(level) == target) setSlot(level, kNoSlot);
    if (inCatalogue(level))
        kb_.catalogue().remove(level, cc(code));
    else
        kb_.journal().remove(level, sc(code));
}

}  // namespace klio::app
