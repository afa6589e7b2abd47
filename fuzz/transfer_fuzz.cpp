// A transfer file (kliokb import) with any content: read into a tree; a file read without a
// fault is written again in the canonical form, which must read back without a fault and write
// the same bytes once more.

#include <string_view>

#include "fuzz/fuzz_support.h"
#include "kliokb/transfer_reader.h"
#include "kliokb/transfer_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace klio::kliokb::transfer;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedTransfer parsed = readTransfer(text);
    for (const TransferError& error : parsed.errors) FUZZ_CHECK(error.line >= 1);
    if (!parsed.errors.empty()) return 0;

    const std::string canonical = writeTransfer(parsed.base);
    const ParsedTransfer again = readTransfer(canonical);
    FUZZ_CHECK(again.errors.empty());
    FUZZ_CHECK(writeTransfer(again.base) == canonical);
    return 0;
}
