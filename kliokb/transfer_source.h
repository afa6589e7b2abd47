#pragma once
// The knowledge base of the current directory as it is on disk, read once for a whole walk:
// the catalogue image, both indexes and the record files mapped. Only reads.

#include <functional>
#include <optional>
#include <string>

#include "kb/catalogue.h"
#include "kb/env.h"
#include "kb/spravdict.h"
#include "kb/store_files.h"
#include "kb/stringarray.h"
#include "kb/teststore.h"
#include "kliokb/io.h"
#include "kliokb/transfer_model.h"

namespace klio::kliokb::transfer {

struct StoredLesson {
    bool indexed = false;
    kb::Version version;               // what the entry names, when indexed
    std::optional<TStringArray> text;  // none when not indexed or when the record is damaged
};

struct StoredTest {
    bool indexed = false;
    kb::Version version;  // what the entry names, when indexed
    // The flags the test's entry is keyed under: what a rating test goes by, and what the next
    // save finds the entry with.
    std::uint16_t keyHard = 0;
    std::uint16_t keyReady = 0;
    std::optional<TypeTest> record;  // none when not indexed or when the record is damaged
};

class StoredBase {
  public:
    // Failures (an index that does not read) are reported to `notices`; nullopt then, and when
    // "predmets.txt" is there but does not read. A missing catalogue reads as an empty one.
    static std::optional<StoredBase> load(StreamNotices& notices, kb::Env& env,
                                          const kb::Directory& dir);

    const CatalogueImage& catalogue() const { return catalogue_; }
    StoredLesson lesson(CatalogueCode code) const;
    StoredTest test(CatalogueCode code) const;

    // The tree in slot order, one node at a time: a lesson comes with its text and tests, read
    // in place from the mapped stores, and is gone once the visitor returns. `damage` gets a line
    // (UTF-8) for each text or record whose index entry points at something that does not read.
    struct Visitor {
        std::function<void(const std::string& name)> subject;
        std::function<void(const std::string& name)> topic;
        std::function<void(const WalkedLesson& lesson)> lesson;
    };
    void walk(const Visitor& visit, std::vector<std::string>& damage) const;

  private:
    StoredBase(CatalogueImage catalogue, TSpravDict lessonIndex, TSpravDict testIndex,
               std::optional<kb::MappedFile> lessonRecords,
               std::optional<kb::MappedFile> testRecords);

    CatalogueImage catalogue_;
    TSpravDict lessonIndex_;
    TSpravDict testIndex_;
    std::optional<kb::MappedFile> lessonRecords_;
    std::optional<kb::MappedFile> testRecords_;
};

}  // namespace klio::kliokb::transfer
