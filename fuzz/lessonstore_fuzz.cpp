// The lesson store over any "urok.spr" and "urok.txt": every indexed lesson is read, then the
// store is compacted, after which every lesson that could be read reads the same and the rest
// are gone from the index.

#include <map>

#include "fuzz/compaction_check.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/work_directory.h"
#include "kb/lessonstore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace klio;
    fuzz::enterWorkDir();
    const auto parts = fuzz::splitInput(data, size, 2);
    fuzz::writeFile("urok.spr", parts[0]);
    fuzz::writeFile("urok.txt", parts[1]);

    static SilentNotices notices;
    static ProgramState state;
    static LessonStore store(notices, state, TextCodec::identity(), kb::systemEnv(),
                             fuzz::workDirectory());
    static LessonStore windows(notices, state, TextCodec::ansi(), kb::systemEnv(),
                               fuzz::workDirectory());

    const TSpravDict index = store.loadIndex();
    std::map<std::uint32_t, TStringArray> readable;
    for (const SpravEntry& e : index.entries()) {
        const auto lines = store.readLesson(e.value.value());
        const auto code = static_cast<CatalogueCode>(e.key.hashValue());
        const auto text = store.lessonText(code);
        if (e.key == LessonStore::lessonKey(code))
            FUZZ_CHECK(text.has_value() == lines.has_value());
        FUZZ_CHECK(windows.readLesson(e.value.value()).has_value() == lines.has_value());
        if (lines) readable.emplace(e.key.value(), *lines);
    }

    fuzz::checkCompaction(StoreKind::Lessons, store, readable,
                          [&](std::uint32_t offset) { return store.readLesson(offset); });
    return 0;
}
