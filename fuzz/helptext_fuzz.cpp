// The guide "help.txt" with any content: read as the viewer reads it and shown in the help
// window, which must hold all of it.

#include "fuzz/fuzz_support.h"
#include "tui/panes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace klio::tui;
    klio::fuzz::enterWorkDir();
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    klio::fuzz::writeFile("help.txt", raw);

    std::size_t fileSize = 0;
    const auto text = THelpDialog::readHelpFile("help.txt", &fileSize);
    FUZZ_CHECK(text.has_value());
    FUZZ_CHECK(fileSize == std::min(size, THelpDialog::kMaxHelpBytes));
    FUZZ_CHECK(text->find("\r\n") == std::string::npos || raw.find("\r\r\n") != raw.npos);
    FUZZ_CHECK(text->find('\x1A') == std::string::npos);

    THelpDialog dialog(TRect(5, 5, 71, 20), "help");
    FUZZ_CHECK(dialog.terminal()->text() == *text);
    return 0;
}
