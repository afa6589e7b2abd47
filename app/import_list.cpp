/*
 * Keeps the import list in memory and moves it to and from the knowledge base's directory, where
 * save writes a 16-bit zero, a 16-bit item count and each item as a length byte followed by its
 * bytes in the base's code page. Before an item is appended, add checks that it can be stored in
 * that format. The current choice lives in the shared program state's importIndex, and add,
 * remove, pick and clearChoice keep it naming the same item. runCurrent converts the current
 * item's command to UTF-8, resolves it through programToRun and hands it to a launcher; each
 * failure along the way is reported through the base's notices.
 */
#include "app/import_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "common/endian.h"
#include "kb/env.h"
#include "kb/stringarray.h"

namespace klio::app {
namespace {

constexpr char kBlank = ' ';
// The largest file a full list can make: the header and 65 535 lines of 1 + 80 bytes.
constexpr std::size_t kLargestFile = 4 + ImportList::kMostItems * (1 + ImportList::kLongestItem);

// Only ASCII A to Z fold, so code-page letters keep their case and the comparison is byte for byte
// apart from Latin letters.
char foldLatin(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// std::equal with both ends given is false for texts of different lengths, so "Ab" and "ab "
// differ.
bool sameIgnoringLatinCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return foldLatin(x) == foldLatin(y); });
}

// The file's bytes, never more than a list can hold; a FIFO or a symlink at the name is not read.
std::optional<std::string> readListFile(const KnowledgeBase& kb) {
    kb::ReadResult read =
        kb::readFile(kb.env(), kb.directory(), ImportList::kFileName, kLargestFile);
    // When readFile reports no read, load leaves the list empty.
    if (!read.read()) return std::nullopt;
    return std::move(read.bytes);
}

Notice stopNotice(const std::string& text, WinIcon icon = WinIcon::Stop) {
    return Notice{"", text, text, std::nullopt, icon};
}

}  // namespace

void ImportList::load() {
    // Cleared first, so a missing or unparsable file leaves no items from an earlier load.
    items_.clear();
    const auto bytes = readListFile(kb_);
    if (!bytes) return;
    le::Reader in(*bytes);
    TStringArray lines;
    if (!lines.read(in, kb_.codec())) return;
    // Items are replaced only after every line was read, never with part of the file.
    items_ = lines.lines();
}

bool ImportList::save() {
    // An empty list that lost no item in this run leaves the directory as it is, so a base without
    // import.txt does not get one.
    if (items_.empty() && !deleted_) return true;
    std::string bytes;
    // The count fits in 16 bits because add stops at kMostItems items.
    le::append16(bytes, 0);
    le::append16(bytes, static_cast<std::uint16_t>(items_.size()));
    for (const std::string& item : items_) {
        // Up to 80 bytes, which every line reader takes (add refuses longer items).
        const std::string stored = kb_.codec().toFile(item);
        // One length byte ahead of the line's bytes.
        bytes += static_cast<char>(stored.size());
        bytes += stored;
    }
    if (kb::replaceFile(kb_.env(), kb_.directory(), kFileName, bytes)) return true;
    kb_.notices().report(stopNotice(
        "Не удалось сохранить список внешних программ в файл import.txt в каталоге базы знаний."));
    return false;
}

std::string ImportList::displayText(const std::string& item) {
    // For "Editor /usr/bin/ed" the last blank is at 6, so the name is "Editor " and command()
    // gives "/usr/bin/ed"; a text ending in a blank has an empty command.
    const auto blank = item.rfind(kBlank);
    return blank == std::string::npos ? item : item.substr(0, blank + 1);
}

std::string ImportList::command(const std::string& item) {
    const auto blank = item.rfind(kBlank);
    return blank == std::string::npos ? item : item.substr(blank + 1);
}

std::optional<ImportList::Refusal> ImportList::add(const std::string& text) {
    std::optional<Refusal> refusal;
    // The checks run in this order and the first that matches wins, so a text that is both too
    // long and a duplicate is refused as TooLong.
    if (text.empty()) {
        refusal = Refusal::Empty;
    } else if (text.size() > kLongestItem) {
        refusal = Refusal::TooLong;
    } else if (text.find('\0') != std::string::npos ||
               kb_.codec().fromFile(kb_.codec().toFile(text)) != text) {
        // A text holding a NUL, or one that does not come back unchanged from the file's code
        // page, could not be read back as typed.
        refusal = Refusal::Unstorable;
    } else if (std::any_of(items_.begin(), items_.end(), [&text](const std::string& item) {
                   // Programs are files: "./RUN_ME.sh" and "./run_me.sh" are two of them.
                   return command(item) == command(text) &&
                          sameIgnoringLatinCase(displayText(item), displayText(text));
               })) {
        // A duplicate has the same command byte for byte and a name equal apart from Latin case.
        refusal = Refusal::Duplicate;
    } else if (items_.size() >= kMostItems) {
        refusal = Refusal::Full;
    }
    if (refusal) {
        kb_.notices().report(refusalNotice(*refusal));
        return refusal;
    }
    items_.push_back(text);
    // The appended item is the last one and becomes the current choice.
    kb_.state().importIndex = static_cast<int>(items_.size() - 1);
    return std::nullopt;
}

bool ImportList::remove(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= items_.size()) return false;
    items_.erase(items_.begin() + row);
    // Makes save write the file even when the list is now empty.
    deleted_ = true;
    int& index = kb_.state().importIndex;
    // Removing row 2 while importIndex is 4 gives 3, so the same item stays chosen; removing row 2
    // while it is 2 drops the choice.
    if (index == row) {
        index = kNoImport;
    } else if (index > row) {
        --index;
    }
    return true;
}

bool ImportList::pick(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= items_.size()) return false;
    kb_.state().importIndex = row;
    return true;
}

void ImportList::clearChoice() {
    kb_.state().importIndex = kNoImport;
}

std::optional<std::size_t> ImportList::current() const {
    const int index = kb_.state().importIndex;
    // importIndex is shared state that may be kNoImport or left over from a longer list, so any
    // value outside the list counts as no choice.
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return std::nullopt;
    return static_cast<std::size_t>(index);
}

bool ImportList::runCurrent(ProgramLauncher& launcher) {
    const auto index = current();
    if (!index) {
        kb_.notices().report(
            stopNotice("Внешняя программа не выбрана: выберите ее в списке кнопкой \"Импорт\".",
                       WinIcon::Information));
        return false;
    }
    // Items are kept in the base's code page; the launcher takes UTF-8.
    const std::string program = kb_.codec().toUtf8(command(items_[*index]));
    const auto found = programToRun(program, std::getenv("PATH"));
    // A name not found and a launcher that fails both end in the same notice.
    if (found && launcher.start(*found)) return true;
    kb_.notices().report(stopNotice("Не удалось запустить программу \"" + program + "\"."));
    return false;
}

std::optional<std::string> ImportList::programToRun(const std::string& command, const char* path) {
    if (command.empty()) return std::nullopt;
    // An absolute path is returned without a check that the file exists or can run; start then
    // fails on it.
    if (command.front() == '/') return command;
    if (command.find('/') != std::string::npos) return std::nullopt;
    // Only absolute directories: an empty or relative entry of PATH is the current directory,
    // the knowledge base, again.
    const std::string dirs = path ? path : "";
    // The <= lets an empty entry at the end be visited: "/bin::" yields "/bin", "" and "", and the
    // empty ones are skipped.
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir.front() != '/') continue;
        const std::string candidate = dir + "/" + command;
        struct stat st {};
        // Only a regular file this process may execute is taken; a directory or a file without
        // execute permission moves the search to the next entry.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

Notice ImportList::refusalNotice(Refusal refusal) {
    switch (refusal) {
        case Refusal::Empty:
            return stopNotice("Слишком короткое имя");
        case Refusal::TooLong:
            return stopNotice("Слишком длинный элемент импорта: в нем может быть не больше " +
                              std::to_string(kLongestItem) + " знаков.");
        case Refusal::Unstorable:
            return stopNotice(
                "В элементе импорта есть знаки, которые нельзя сохранить в файле import.txt.");
        case Refusal::Duplicate:
            return stopNotice("Элемент импорта с таким именем уже есть", WinIcon::Information);
        case Refusal::Full:
            return stopNotice("Список внешних программ полон.");
    }
    // Reached only for a value outside the enum, and gives a notice with empty text.
    return stopNotice("");
}

}  // namespace klio::app
