#include "web/served_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/base_choice.h"
#include "app/knowledge_base.h"

namespace klio::web {
namespace {

constexpr const char* kRootKey = ".";

bool isPlainFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool holdsKnowledgeBase(const std::string& dir) {
    return isPlainFile(dir + "/" + app::KnowledgeBase::kCatalogueFile) &&
           isPlainFile(dir + "/" + app::KnowledgeBase::kRegisterFile);
}

std::unique_ptr<ServedBase> ServedBase::open(const std::string& path, std::string key,
                                             std::string title) {
    kb::File dir(kb::systemEnv(), ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return nullptr;
    return std::unique_ptr<ServedBase>(
        new ServedBase(std::move(dir), path, std::move(key), std::move(title)));
}

ServedBase::ServedBase(kb::File dir, std::string path, std::string key, std::string title)
    : dir_(std::move(dir)),
      path_(std::move(path)),
      key_(std::move(key)),
      title_(std::move(title)),
      hold_(kb::systemEnv(), path_ + "/" + app::KnowledgeBase::kCatalogueFile) {}

std::mutex& ServedBase::directoryMutex() {
    static std::mutex mutex;
    return mutex;
}

bool ServedBase::enter() {
    if (::fchdir(dir_.get()) != 0) return false;
    if (!isPlainFile(app::KnowledgeBase::kCatalogueFile) ||
        !isPlainFile(app::KnowledgeBase::kRegisterFile))
        return false;
    // Taken at the first use, and again after a compaction by another program kept it away.
    hold_.holdShared();
    return true;
}

Shelf::Shelf(std::string root) : root_(std::move(root)) {}

std::vector<Shelf::Offer> Shelf::offers() const {
    std::vector<Offer> result;
    for (const app::BaseRow& row : app::baseRows(root_)) {
        if (row.name == "..") continue;
        const std::string dir = row.name.empty() ? root_ : root_ + "/" + row.name;
        if (!holdsKnowledgeBase(dir)) continue;
        result.push_back({row.name.empty() ? kRootKey : row.name, row.text});
    }
    return result;
}

ServedBase* Shelf::find(const std::string& key) {
    std::string title;
    bool offered = false;
    for (const Offer& offer : offers()) {
        if (offer.key != key) continue;
        offered = true;
        title = offer.title;
    }
    if (!offered) return nullptr;
    std::lock_guard lock(mutex_);
    auto& slot = open_[key];
    if (!slot) slot = ServedBase::open(key == kRootKey ? root_ : root_ + "/" + key, key, title);
    return slot.get();
}

}  // namespace klio::web
