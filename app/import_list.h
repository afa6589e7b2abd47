#pragma once
// The list of external programs of the desktop edition ("import.txt"): each item is a name for the
// list and, after its last blank, the command that starts the program. Adding, deleting, the
// current item (importIndex), the file in code page 866, and starting the current command.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/knowledge_base.h"

namespace klio::app {

// Starts a program by its name or path, with no arguments and no shell. False when it could not
// be started.
class ProgramLauncher {
  public:
    virtual ~ProgramLauncher() = default;
    virtual bool start(const std::string& programUtf8) = 0;
};

class ImportList {
  public:
    static constexpr const char* kFileName = kb::kImportListFile;
    // What one stored line holds; the field takes more, and a longer item is refused at once.
    static constexpr std::size_t kLongestItem = 80;
    // The line count of the file is 16 bits.
    static constexpr std::size_t kMostItems = 0xFFFF;

    enum class Refusal { Empty, TooLong, Unstorable, Duplicate, Full };

    explicit ImportList(KnowledgeBase& kb) : kb_(kb) {}

    // Reads "import.txt" of the current directory; a missing or damaged file gives an empty list.
    void load();
    // Writes "import.txt" into the current directory, replacing it whole, when the list has items
    // or items were deleted in this run (so that deleting every item sticks). False (reported)
    // when it could not be written.
    bool save();

    std::size_t size() const { return items_.size(); }
    const std::string& item(std::size_t i) const { return items_[i]; }

    // Item text up to and including its last blank (the whole text without one).
    static std::string displayText(const std::string& item);
    // The text after the last blank (the whole text without one).
    static std::string command(const std::string& item);

    // Appends the item (in the edition's code page) and makes it current; a refusal is reported.
    std::optional<Refusal> add(const std::string& text);
    // Removes the item at `row`; the current item stays the same item (none when it was this one).
    // False for a row that names no item.
    bool remove(int row);
    // Makes the item at `row` current; false for a row that names no item.
    bool pick(int row);
    void clearChoice();
    // The current item: importIndex when it names one.
    std::optional<std::size_t> current() const;

    // Starts the command of the current item. Nothing chosen, or a command that cannot be started,
    // is reported.
    bool runCurrent(ProgramLauncher& launcher);

    // The program a command names: an absolute path as it is, a bare name as found in the
    // absolute directories of `path` (as $PATH). nullopt for a relative path with a "/" (it
    // would run a file of the knowledge base's folder, which others may write) and for a name
    // not found.
    static std::optional<std::string> programToRun(const std::string& command, const char* path);

    // The refusals in the desktop edition's words.
    static Notice refusalNotice(Refusal refusal);

  private:
    KnowledgeBase& kb_;
    std::vector<std::string> items_;
    bool deleted_ = false;
};

}  // namespace klio::app
