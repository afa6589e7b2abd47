#pragma once
// The knowledge bases the server offers: the start directory and each subdirectory that holds
// one, as the desktop edition's choice lists them. Each base is held shared for as long as the
// server runs, as a run of an edition holds it.
// Every use of a base goes through with(), which hands the use a handle of the base's directory,
// when it asks for one, to open the knowledge base over. Nothing here depends on the process's
// current directory, so requests to any bases run at once, each on its own handle.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "kb/directory.h"
#include "kb/env.h"
#include "kb/kb_lock.h"

namespace klio::web {

class ServedBase {
  public:
    // The base in `path` (absolute); nullptr when the directory cannot be opened.
    static std::unique_ptr<ServedBase> open(const std::string& path, std::string key,
                                            std::string title, kb::Env& env);
    ServedBase(const ServedBase&) = delete;
    ServedBase& operator=(const ServedBase&) = delete;

    // How pages name the base ("." for the start directory, else the subdirectory's name).
    const std::string& key() const { return key_; }
    // As the choice of knowledge bases shows it, UTF-8.
    const std::string& title() const { return title_; }
    // The file seam every use of the base goes through.
    kb::Env& env() const { return env_; }

    // Runs `use`, given a handle of the base's directory when it takes one (a kb::Directory).
    // False, and `use` not run, when the directory no longer holds both the catalogue and the
    // register (opening them would make new, empty ones: the server never writes the stores),
    // or its handle cannot be had.
    template <class Use>
    bool with(Use&& use) {
        if (!ready()) return false;
        if constexpr (std::is_invocable_v<Use, kb::Directory>) {
            auto dir = dir_.duplicate();
            if (!dir) return false;
            use(std::move(*dir));
        } else {
            use();
        }
        return true;
    }

  private:
    ServedBase(kb::Directory dir, std::string key, std::string title, kb::Env& env);
    bool ready();

    kb::Env& env_;
    kb::Directory dir_;
    std::string key_;
    std::string title_;
    // Guards hold_ only: the hold is taken again by whichever request finds it let go.
    std::mutex holdMutex_;
    kb::KnowledgeBaseLock hold_;
};

// Whether `name` in `dir` ("" for `dir` itself) holds a knowledge base: both its catalogue and
// its register are plain files.
bool holdsKnowledgeBase(const kb::Directory& dir, const std::string& name = {});

class Shelf {
  public:
    struct Offer {
        std::string key;
        std::string title;
    };

    // `root`: the directory the server was started on.
    Shelf(std::string root, kb::Env& env);

    // The bases offered now: read again at every call, so that a base made meanwhile shows.
    std::vector<Offer> offers() const;
    // The base `key` names if it is offered now; nullptr for anything else.
    ServedBase* find(const std::string& key);

  private:
    std::string root_;
    kb::Env& env_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<ServedBase>> open_;
};

}  // namespace klio::web
