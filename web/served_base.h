#pragma once
// The knowledge bases the server offers: the start directory and each subdirectory that holds
// one, as the desktop edition's choice lists them. Each base is held shared for as long as the
// server runs, as a run of an edition holds it, so that a compaction by another program waits.
// The data layer opens its files by bare name in the current directory; every use of a base
// goes through with(), which makes the base's directory current under one process-wide lock.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kb/env.h"
#include "kb/kb_lock.h"

namespace klio::web {

class ServedBase {
  public:
    // The base in `path` (absolute); nullptr when the directory cannot be opened.
    static std::unique_ptr<ServedBase> open(const std::string& path, std::string key,
                                            std::string title);
    ServedBase(const ServedBase&) = delete;
    ServedBase& operator=(const ServedBase&) = delete;

    // How pages name the base ("." for the start directory, else the subdirectory's name).
    const std::string& key() const { return key_; }
    // As the choice of knowledge bases shows it, UTF-8.
    const std::string& title() const { return title_; }

    // Runs `use` with the base's directory current. False, and `use` not run, when the
    // directory cannot be entered or no longer holds both the catalogue and the register
    // (opening them would make new, empty ones: the server never writes the stores).
    template <class Use>
    bool with(Use&& use) {
        std::lock_guard lock(directoryMutex());
        if (!enter()) return false;
        use();
        return true;
    }

  private:
    ServedBase(kb::File dir, std::string path, std::string key, std::string title);
    static std::mutex& directoryMutex();
    bool enter();

    kb::File dir_;
    std::string path_;
    std::string key_;
    std::string title_;
    kb::KnowledgeBaseLock hold_;
};

// Whether `dir` holds a knowledge base: both its catalogue and its register are plain files.
bool holdsKnowledgeBase(const std::string& dir);

class Shelf {
  public:
    struct Offer {
        std::string key;
        std::string title;
    };

    // `root`: the directory the server was started on.
    explicit Shelf(std::string root);

    // The bases offered now: read again at every call, so that a base made meanwhile shows.
    std::vector<Offer> offers() const;
    // The base `key` names if it is offered now; nullptr for anything else.
    ServedBase* find(const std::string& key);

  private:
    std::string root_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<ServedBase>> open_;
};

}  // namespace klio::web
