#include "app/base_choice.h"

#include <algorithm>

#include "app/export.h"
#include "common/codepage.h"
#include "kb/env.h"
#include "kb/file_names.h"

namespace klio::app {
namespace {

constexpr const char* kCurrentBase = "Текущая база знаний";
constexpr const char* kParent = "..";

Notice baseNotice(const std::string& text) {
    return Notice{"", text, text, std::nullopt, WinIcon::Stop};
}

// Names on disk need not be UTF-8; what cannot be decoded shows as U+FFFD.
std::string shown(const std::string& name) {
    std::string out;
    std::size_t pos = 0;
    while (pos < name.size()) cp::appendUtf8(out, cp::decodeUtf8(name, pos));
    return out;
}

}  // namespace

std::vector<BaseRow> baseRows(const kb::Directory& dir) {
    std::vector<BaseRow> rows{{kCurrentBase, {}}};
    if (dir.path() != "/") rows.push_back({"[..]", kParent});
    std::vector<std::string> names;
    for (std::string& name : dir.entries()) {
        if (name.empty() || name.front() == '.' || !dir.isDirectory(name)) continue;
        // The export's own directory holds exported lessons, never a knowledge base.
        if (name == ExportOptions{}.directory) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) rows.push_back({"[" + shown(name) + "]", name});
    return rows;
}

BaseChange chooseBase(KnowledgeBase& kb, const BaseRow& row) {
    if (row.name.empty()) return BaseChange::Unchanged;
    auto target = kb::Directory::open(row.name, &kb.directory());
    if (!target) {
        kb.notices().report(baseNotice("Не удалось перейти в каталог \"" + shown(row.name) +
                                       "\". База знаний осталась прежней."));
        return BaseChange::CannotEnter;
    }
    if (auto there = target->duplicate()) {
        // The constructors make what is missing, and report what they cannot make (once).
        CollapsingNotices::Scope once(kb.collapsingNotices());
        KnowledgeBase opened(kb.edition(), kb.notices(), kb.context().refresh, kb.state(), kb.env(),
                             std::move(*there));
    }
    if (kb.env().isPlainFile(*target, kb::kCatalogueFile) &&
        kb.env().isPlainFile(*target, kb::kRegisterFile)) {
        // The run's hold moves with it, so that a compaction there waits for this run too.
        if (!kb.moveTo(std::move(*target)))
            kb.notices().report(baseNotice("База знаний \"" + shown(row.name) +
                                           "\" сейчас сжимается другой программой; "
                                           "работа с ней может подождать."));
        return BaseChange::Changed;
    }
    kb.notices().report(baseNotice("В каталоге \"" + shown(row.name) +
                                   "\" нельзя создать файлы базы знаний. База знаний "
                                   "осталась прежней."));
    return BaseChange::CannotCreate;
}

}  // namespace klio::app
