#include "app/base_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "app/export.h"
#include "common/codepage.h"
#include "kb/env.h"
#include "kb/kb_lock.h"

namespace klio::app {
namespace {

constexpr const char* kCurrentBase = "Текущая база знаний";
constexpr const char* kParent = "..";

bool isPlainFile(const char* name) {
    struct stat st {};
    return ::lstat(name, &st) == 0 && S_ISREG(st.st_mode);
}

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

std::vector<BaseRow> baseRows(const std::filesystem::path& dir) {
    std::vector<BaseRow> rows{{kCurrentBase, {}}};
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(dir, ec);
    if (!ec && absolute.has_relative_path()) rows.push_back({"[..]", kParent});
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.empty() || name.front() == '.' || !it->is_directory(typeError)) continue;
        // The export's own directory holds exported lessons, never a knowledge base.
        if (name == ExportOptions{}.directory) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) rows.push_back({"[" + shown(name) + "]", name});
    return rows;
}

BaseChange chooseBase(KnowledgeBase& kb, const BaseRow& row) {
    if (row.name.empty()) return BaseChange::Unchanged;
    const kb::File previous(kb::systemEnv(), ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (::chdir(row.name.c_str()) != 0) {
        kb.notices().report(baseNotice("Не удалось перейти в каталог \"" + shown(row.name) +
                                       "\". База знаний осталась прежней."));
        return BaseChange::CannotEnter;
    }
    {
        // The constructors make what is missing, and report what they cannot make (once).
        CollapsingNotices::Scope once(kb.collapsingNotices());
        KnowledgeBase opened(kb.edition(), kb.notices(), kb.context().refresh, kb.state());
    }
    if (isPlainFile(KnowledgeBase::kCatalogueFile) && isPlainFile(KnowledgeBase::kRegisterFile)) {
        // The run's hold moves with it, so that a compaction here waits for this run too.
        if (kb::KnowledgeBaseLock* run = kb::KnowledgeBaseLock::ofRun()) {
            run->release();
            if (!kb::startRun(*run))
                kb.notices().report(baseNotice("База знаний \"" + shown(row.name) +
                                               "\" сейчас сжимается другой программой; "
                                               "работа с ней может подождать."));
        }
        return BaseChange::Changed;
    }
    if (previous.valid() && ::fchdir(previous.get()) == 0) {
        kb.notices().report(baseNotice("В каталоге \"" + shown(row.name) +
                                       "\" нельзя создать файлы базы знаний. База знаний "
                                       "осталась прежней."));
    } else {
        kb.notices().report(baseNotice("В каталоге \"" + shown(row.name) +
                                       "\" нельзя создать файлы базы знаний, а прежний каталог "
                                       "недоступен."));
    }
    return BaseChange::CannotCreate;
}

}  // namespace klio::app
