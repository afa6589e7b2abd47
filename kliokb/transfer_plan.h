#pragma once
// What an import will do to the knowledge base as it is: which nodes of the file are there
// already (matched by name under the same parent) and which are added in which slot, which
// texts and records differ from what is stored. Everything that would fail is found here,
// before anything is written.

#include <cstdint>
#include <optional>
#include <vector>

#include "kliokb/transfer_model.h"
#include "kliokb/transfer_source.h"

namespace klio::kliokb::transfer {

struct ImportCounts {
    int subjects = 0;
    int topics = 0;
    int lessons = 0;
    int tests = 0;
};

// Parallel to the file's tree: one entry per node of the file, in the same order.
struct ImportPlan {
    struct Node {
        int slot = 0;
        bool added = false;  // the catalogue gets it (in that slot, the first free one)
    };
    // The version a stored text's or record's entry named when planned (its offset nullopt:
    // it had none): what the write checks, under the store's lock, that no other program
    // changed since, compactions included.
    using ReadAt = kb::Version;
    struct Test : Node {
        bool store = false;  // a new record is appended
        ReadAt readAt;
        std::uint16_t oldHard = 0;  // the flags its index entry is keyed under now
        std::uint16_t oldReady = 0;
    };
    struct Lesson : Node {
        bool storeText = false;
        ReadAt readAt;
        std::vector<Test> tests;
    };
    struct Topic : Node {
        std::vector<Lesson> lessons;
    };
    struct Subject : Node {
        std::vector<Topic> topics;
    };

    std::vector<Subject> subjects;
    ImportCounts added;
    ImportCounts updated;  // nodes that were there and get a new text or record
    int lessons = 0;       // of the file
};

// `errors` gets every node that does not fit (no free slot under its parent).
ImportPlan planImport(const TransferBase& file, const StoredBase& base,
                      std::vector<TransferError>& errors);

}  // namespace klio::kliokb::transfer
