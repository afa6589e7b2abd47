/*
 * Decides which directories under the server's start directory hold a knowledge base, and opens a
 * ServedBase for each one asked for. Shelf::find lists the offers again at every call, and only
 * for a key offered now opens its ServedBase, once, into a map kept for the Shelf's life.
 * ServedBase::ready runs at every with(): it checks the base's files again and retakes the shared
 * hold.
 */
#include "web/served_base.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "app/base_choice.h"
#include "app/knowledge_base.h"

namespace klio::web {
namespace {

constexpr const char* kRootKey = ".";

// Flags 0 make fstatat follow symbolic links, relative to the directory handle; a missing entry or
// anything but a regular file gives false.
bool isPlainFile(const kb::Directory& dir, const std::string& path) {
    struct stat st {};
    return ::fstatat(dir.fd(), path.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool holdsKnowledgeBase(const kb::Directory& dir, const std::string& name) {
    // An empty name checks `dir` itself, with no prefix.
    const std::string prefix = name.empty() ? std::string() : name + "/";
    return isPlainFile(dir, prefix + app::KnowledgeBase::kCatalogueFile) &&
           isPlainFile(dir, prefix + app::KnowledgeBase::kRegisterFile);
}

std::unique_ptr<ServedBase> ServedBase::open(const std::string& path, std::string key,
                                             std::string title, kb::Env& env) {
    auto dir = kb::Directory::open(path);
    if (!dir) return nullptr;
    return std::unique_ptr<ServedBase>(
        new ServedBase(std::move(*dir), std::move(key), std::move(title), env));
}

ServedBase::ServedBase(kb::Directory dir, std::string key, std::string title, kb::Env& env)
    : env_(env),
      dir_(std::move(dir)),
      key_(std::move(key)),
      title_(std::move(title)),
      hold_(env_, dir_) {}

bool ServedBase::ready() {
    // The files are checked at every use, before the hold is taken.
    if (!holdsKnowledgeBase(dir_)) return false;
    // Taken at the first use, and again after a compaction by another program kept it away.
    std::lock_guard lock(holdMutex_);
    hold_.holdShared();
    return true;
}

Shelf::Shelf(std::string root, kb::Env& env) : root_(std::move(root)), env_(env) {}

std::vector<Shelf::Offer> Shelf::offers() const {
    std::vector<Offer> result;
    const auto root = kb::Directory::open(root_);
    if (!root) return result;
    for (const app::BaseRow& row : app::baseRows(*root)) {
        // The parent entry is skipped, so no base above the start directory is offered.
        if (row.name == "..") continue;
        if (!holdsKnowledgeBase(*root, row.name)) continue;
        // The start directory itself is offered under the key ".".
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
    // Several workers call find at once. A key is opened at most once, and a failed open leaves an
    // empty slot that the next call tries again.
    std::lock_guard lock(mutex_);
    auto& slot = open_[key];
    if (!slot)
        slot = ServedBase::open(key == kRootKey ? root_ : root_ + "/" + key, key, title, env_);
    return slot.get();
}

}  // namespace klio::web
