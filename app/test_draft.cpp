#include "app/test_draft.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace klio::app {
namespace {

constexpr unsigned kLongestTime = 32767;
// How many characters of the desktop edition's time field count.
constexpr std::size_t kTimeFieldChars = 3;

}  // namespace

TestDraft::TestDraft(KnowledgeBase& kb, CatalogueCode test)
    : kb_(kb), code_(test), index_(kb.testStore()), record_(test) {
    // The one place that asks for the test store's compaction at the end of the run.
    kb_.state().testsTouched = true;
    // As stored now, with the version a save checks against.
    auto read = index_.store().testForEditing(code_);
    version_ = std::move(read.version);
    if (read.status == TestStore::ForEditing::Status::Unreadable) {
        // Not offered as an empty test to save over the real one.
        readable_ = false;
        index_.abandon();
        return;
    }
    if (read.status == TestStore::ForEditing::Status::New) return;
    // The entry's key says under which flags the next save finds it.
    keyHard_ = (read.key & kHardBit) ? 1 : 0;
    keyReady_ = (read.key & kReadyBit) ? 1 : 0;
    record_ = std::move(*read.record);
}

std::optional<std::uint16_t> TestDraft::parseTimeStrict(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > kLongestTime)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::uint16_t TestDraft::parseTimeLeading(std::string_view text) {
    text = text.substr(0, kTimeFieldChars);
    unsigned value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return static_cast<std::uint16_t>(value);
}

TestDraft::Save TestDraft::save(const TestForm& form, bool overwrite) {
    if (!readable_) return Save::NotStored;
    std::uint16_t time = 0;
    if (kb_.edition() == Edition::Text) {
        const auto strict = parseTimeStrict(form.time);
        if (!strict) return Save::BadTime;
        time = *strict;
    } else {
        // A limit of 0 could not be answered: the countdown would have nothing to count.
        time = parseTimeLeading(form.time);
        if (time < 1) return Save::BadTime;
    }
    // Built aside, so that a refused write leaves the record (and with it the flags the entry
    // is keyed under) as it was.
    TypeTest next(code_, time, form.hard ? 1 : 0, form.ready ? 1 : 0);
    next.task = textToLines(form.task);
    next.answer = textToLines(form.answer);
    next.hint = textToLines(form.hint);
    TestStore::Save save{next, keyHard_, keyReady_};
    if (!overwrite) save.expected = version_;
    std::vector<kb::Version> saved;
    switch (index_.store().appendTestsIfUnchanged(index_.index(), {save}, &saved)) {
        case TestStore::Commit::Changed:
            return Save::Changed;
        case TestStore::Commit::NotStored:
            return Save::NotStored;
        case TestStore::Commit::Stored:
            break;
    }
    version_ = std::move(saved.front());
    keyHard_ = next.hard;
    keyReady_ = next.ready;
    record_ = std::move(next);
    index_.saved();
    return Save::Saved;
}

}  // namespace klio::app
