#pragma once
// The test an author is writing: the current version from the test store with the flags its index
// entry is keyed under, the time-limit rule of the edition, and each save as a new version that
// re-keys the one entry of the test. The authoring windows only move text in and out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/draft_save.h"
#include "app/index_copy.h"
#include "app/knowledge_base.h"
#include "kb/teststore.h"

namespace klio::app {

// What an authoring window holds when it saves.
struct TestForm {
    std::string_view time = {};
    bool hard = false;
    bool ready = false;
    std::string_view task = {};
    std::string_view answer = {};
    std::string_view hint = {};
};

class TestDraft {
  public:
    using Save = DraftSave;

    // The test named by `test`. Opening it is enough to have the test store compacted at the end
    // of the run.
    TestDraft(KnowledgeBase& kb, CatalogueCode test);

    // The stored version (or a new test: time 300, no flags, empty texts).
    const TypeTest& record() const { return record_; }
    std::string timeText() const { return std::to_string(record_.time); }

    // The text edition takes whole seconds 1..32767 and nothing else.
    static std::optional<std::uint16_t> parseTimeStrict(std::string_view text);
    // The desktop edition reads the leading digits of the first three characters; none is 0.
    static std::uint16_t parseTimeLeading(std::string_view text);

    // False when the test is there but could not be read (reported): no window may open on it.
    bool readable() const { return readable_; }

    // Appends the form as a new version, with its index entry in the same locked step. BadTime (a
    // limit the edition's rule does not take, or below one second), NotStored and Changed (someone
    // else stored the test since this draft read or last saved it; not checked when `overwrite`)
    // leave the draft as it was.
    Save save(const TestForm& form, bool overwrite = false);
    // The window will not run (a stored text does not fit it): nothing is written back.
    void abandon() { index_.abandon(); }

  private:
    KnowledgeBase& kb_;
    CatalogueCode code_;
    IndexCopy<TestStore> index_;
    TypeTest record_;
    // The flags the test's index entry is keyed under now: the next save finds it by them.
    std::uint16_t keyHard_ = 0;
    std::uint16_t keyReady_ = 0;
    kb::Version version_;
    bool readable_ = true;
};

}  // namespace klio::app
