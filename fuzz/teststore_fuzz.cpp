// The test store over any "test.spr" and "test.txt": every indexed test is read, the length
// scan agrees with the reader, the draw lists only what is indexed, and after a compaction
// every test that could be read reads the same.

#include <map>

#include "fuzz/compaction_check.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/work_directory.h"
#include "kb/catalogue.h"
#include "kb/teststore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace klio;
    fuzz::enterWorkDir();
    const auto parts = fuzz::splitInput(data, size, 2);
    fuzz::writeFile("test.spr", parts[0]);
    fuzz::writeFile("test.txt", parts[1]);

    // The record parser and the length scan on the raw record bytes.
    {
        const auto* records = reinterpret_cast<const unsigned char*>(parts[1].data());
        le::Reader in(records, parts[1].size());
        TypeTest record;
        const bool ok = record.read(in, TextCodec::identity());
        const std::size_t length = storedTestLength(records, parts[1].size());
        FUZZ_CHECK(ok == (length != 0));
        if (ok) FUZZ_CHECK(in.position() == length);
    }

    static SilentNotices notices;
    static ProgramState state;
    static TestStore store(notices, state, TextCodec::identity(), kb::systemEnv(),
                           fuzz::workDirectory());
    static TestStore windows(notices, state, TextCodec::ansi(), kb::systemEnv(),
                             fuzz::workDirectory());

    const TSpravDict index = store.loadIndex();
    std::map<std::uint32_t, TypeTest> readable;
    for (const SpravEntry& e : index.entries()) {
        const auto record = store.readTest(e.value.value());
        FUZZ_CHECK(windows.readTest(e.value.value()).has_value() == record.has_value());
        const auto code = static_cast<CatalogueCode>(e.key.hashValue());
        store.test(code);
        if (record) readable.emplace(e.key.value(), *record);
        if (code::hasSubject(code) && code::topic(code) != code::kNone &&
            code::lesson(code) != code::kNone) {
            const auto lesson =
                code::make(code::subject(code), code::topic(code), code::lesson(code));
            for (const bool hard : {false, true})
                for (const CatalogueCode drawn : store.readyTests(index, lesson, hard))
                    FUZZ_CHECK(index.lookup(testKey(drawn, hard, true)).has_value());
        }
    }

    fuzz::checkCompaction(StoreKind::Tests, store, readable,
                          [&](std::uint32_t offset) { return store.readTest(offset); });
    return 0;
}
