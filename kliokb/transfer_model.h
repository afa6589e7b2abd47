#pragma once
// A knowledge base as the transfer file holds it: the tree of names in slot (or file) order with
// the lesson texts and test records. Names and lines are stored bytes (code page 866).

#include <optional>
#include <string>
#include <vector>

#include "common/levels.h"
#include "common/state.h"
#include "kb/stringarray.h"
#include "kb/teststore.h"

namespace klio::kliokb::transfer {

struct TransferTest {
    std::string name;
    // None: the catalogue names the test but the store has no record of it. The record's code
    // is not part of the file.
    std::optional<TypeTest> record;
    int line = 0;  // of its heading, in a file that was read
};

struct TransferLesson {
    std::string name;
    std::optional<TStringArray> text;  // none: the lesson has no text yet
    std::vector<TransferTest> tests;
    int line = 0;
};

// A lesson as an export's walk hands it over: the names copied, the text and the records read
// in place from the mapped store, valid until the visitor returns.
struct WalkedTest {
    std::string name;
    std::optional<StoredTestFields> record;  // with the flags its entry is keyed under
};

struct WalkedLesson {
    std::string name;
    std::optional<StoredLines> text;
    std::vector<WalkedTest> tests;
};

struct TransferTopic {
    std::string name;
    std::vector<TransferLesson> lessons;
    int line = 0;
};

struct TransferSubject {
    std::string name;
    std::vector<TransferTopic> topics;
    int line = 0;
};

struct TransferBase {
    std::vector<TransferSubject> subjects;
};

// The code of the node in `slot` of `level` under `parent`.
inline CatalogueCode childCode(Level level, CatalogueCode parent, int slot) {
    return static_cast<CatalogueCode>(withSlotIn(level, parent, slot));
}

// A fault of a file being read, on its line (1-based).
struct TransferError {
    int line;
    std::string text;
};

}  // namespace klio::kliokb::transfer
