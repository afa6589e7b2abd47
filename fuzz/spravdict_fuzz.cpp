// The index dictionary from any bytes, directly and as "urok.spr" through the lesson store:
// both read the same entries, and what is written back reads back the same.

#include "fuzz/fuzz_support.h"
#include "fuzz/work_directory.h"
#include "kb/lessonstore.h"
#include "kb/spravdict.h"

namespace {

// Compares in order, key and value, so the same entries in another order count as different.
bool sameEntries(const klio::TSpravDict& a, const klio::TSpravDict& b) {
    const auto x = a.entries();
    const auto y = b.entries();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!(x[i].key == y[i].key) || !(x[i].value == y[i].value)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace klio;
    fuzz::enterWorkDir();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const TSpravDict dict = TSpravDict::fromBytes(bytes);
    FUZZ_CHECK(dict.count() <= TSpravDict::kMaxEntries);
    FUZZ_CHECK(dict.entries().size() == dict.count());
    // Each entry must be found again by its own key with the same value.
    for (const SpravEntry& e : dict.entries()) {
        const auto found = dict.lookup(e.key);
        FUZZ_CHECK(found.has_value());
        FUZZ_CHECK(dict.value(*found) == e.value);
    }
    // Writing, reading and writing again must give the same entries and the same bytes.
    const std::string written = dict.bytes();
    const TSpravDict again = TSpravDict::fromBytes(written);
    FUZZ_CHECK(sameEntries(dict, again));
    FUZZ_CHECK(again.bytes() == written);

    static SilentNotices notices;
    static ProgramState state;
    // One store serves all inputs; urok.spr is written before loadIndex, so the index read is this
    // input's bytes.
    static LessonStore store(notices, state, TextCodec::identity(), kb::systemEnv(),
                             fuzz::workDirectory());
    fuzz::writeFile("urok.spr", bytes);
    FUZZ_CHECK(sameEntries(store.loadIndex(), dict));
    return 0;
}
