#pragma once
// The selection cascade both editions share: subject → topic → lesson → test and group →
// student, each level a slot in currentCode or currentStudent. What a level lists, which
// choices listing or cancelling clears, whether a new name is acceptable, and which catalogue or
// register operation adds, renames or deletes at a level. The edition keeps its list and its input
// fields; what it says on a refusal is in app/refusals.h.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/knowledge_base.h"
#include "common/levels.h"

namespace klio::app {

// The tag currentField takes for each level: the desktop edition's control ids; the text
// edition adds kTextFieldBase to them.
constexpr std::array<int, kLevelCount> kFieldIds = {90, 113, 115, 117, 94, 95};
constexpr int kTextFieldBase = 1000;
constexpr int kDesktopFieldBase = 0;

constexpr int fieldOf(Level level, int fieldBase) {
    return kFieldIds[static_cast<std::size_t>(level)] + fieldBase;
}
std::optional<Level> levelOfField(int field, int fieldBase);

// The longest name a level takes: the width of its field in the catalogue or the register.
std::size_t longestName(Level level);

// Why a rename is refused, in the order the checks are made.
enum class RenameCheck { Ok, Empty, TooLong, Taken, NoRow };

class Selection {
  public:
    Selection(KnowledgeBase& kb, int fieldBase) : kb_(kb), fieldBase_(fieldBase) {}

    // The level the list feeds (currentField), if any.
    std::optional<Level> current() const;
    void setCurrent(Level level);

    int slot(Level level) const;
    void setSlot(Level level, int slot);
    bool chosen(Level level) const { return slot(level) != kNoSlot; }
    // The level and every deeper level of its chain unchosen: what listing a level and
    // cancelling its choice both do to the choice.
    void clearFrom(Level level);
    // The parent level when it has nothing chosen, so that the level cannot be listed yet.
    std::optional<Level> missingParent(Level level) const;

    // Listing `level`: the list feeds it from now on, and its choice and every deeper one of its
    // chain are dropped. The list shows the level's slots, not the progress report.
    void enter(Level level);
    // Cancelling the current level's choice: it and every deeper level of its chain unchosen.
    // Returns the level whose field is to be emptied; nothing without a current level.
    std::optional<Level> cancelCurrent();
    // Every choice dropped, as after locking Development mode again.
    void reset();

    // The progress report for the current student and choice, shown in place of the list; its
    // rows stand for no slot until a level is listed again. nullopt (and the list as it was) when
    // the report is refused, which the register has reported.
    std::optional<std::vector<std::string>> report();
    bool showsReport() const;
    // The list was emptied: it shows no report any more.
    void listEmptied();

    // Whether list row `row` stands for a slot of the level: a row within the level's slots
    // while the list does not show the progress report.
    bool isSlotRow(Level level, int row) const;
    // Picking row `row` of the list: the current level's slot becomes the row. False (nothing
    // chosen) without a current level or when the row stands for no slot.
    bool pick(int row);

    // The names of every slot of the level under the current choice above it, in slot order
    // (free slots as empty names). A failing read is reported once for the whole list.
    std::vector<std::string> names(Level level);

    RenameCheck checkRename(Level level, const std::string& name, int row);
    // Writes `name` as the name of slot `row` under the current choice above the level.
    void rename(Level level, int row, const std::string& name);
    // Adds `name` at the level under the current choice; the store reports, refreshes the list
    // and chooses the new slot.
    void add(Level level, const std::string& name);
    // Deletes slot `row` (a row that is no slot deletes nothing chosen, which the store reports);
    // the level's choice is dropped first when it is that slot.
    void remove(Level level, int row);

  private:
    unsigned word(Level level) const;
    void setWord(Level level, unsigned word);
    // The code of `slot` at the level under the current choice, deeper levels unchosen.
    unsigned slotCode(Level level, int slot) const;
    std::string nameAt(Level level, unsigned code);

    KnowledgeBase& kb_;
    int fieldBase_;
};

}  // namespace klio::app
