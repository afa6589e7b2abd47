// dotplay over any "dotgrow1.dat": the records parse and encode back to the file's whole
// records, and the player runs to its end on a headless screen.

#include <memory>

#include "demos/dots.h"
#include "demos/headless_backend.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace klio;
    fuzz::enterWorkDir();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto records = dots::parseRecords(bytes);
    FUZZ_CHECK(records.size() == size / dots::kRecordBytes);
    FUZZ_CHECK(dots::encodeRecords(records) ==
               bytes.substr(0, records.size() * dots::kRecordBytes));

    fuzz::writeFile(dots::kDotFile, bytes);
    vga::Vga screen(std::make_unique<vga::HeadlessBackend>());
    screen.exitProgram = [](int) { FUZZ_CHECK(!"the player ended the program"); };
    const dots::Pace instant{0, 0, 0};
    FUZZ_CHECK(dots::runDotplay(screen, instant) == dots::RunResult::Completed);
    // Everything drawn was erased again, so the screen ends black.
    for (const auto byte : screen.memory()) FUZZ_CHECK(byte == 0);
    return 0;
}
