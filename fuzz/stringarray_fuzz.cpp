// A stored line array from any bytes: the reader and the length scan agree on where it ends,
// and what is written back reads back. Also the editor's text to lines and back.

#include "fuzz/fuzz_support.h"
#include "kb/stringarray.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace klio;
    for (const TextCodec codec : {TextCodec::identity(), TextCodec::ansi()}) {
        le::Reader in(data, size);
        TStringArray lines;
        const bool ok = lines.read(in, codec);
        const std::size_t length = storedArrayLength(data, size);
        FUZZ_CHECK(ok == (length != 0));
        if (ok) FUZZ_CHECK(in.position() == length);
        for (const std::string& line : lines.lines())
            FUZZ_CHECK(line.size() <= TStringArray::kMaxReadLine);

        std::string written;
        lines.write(written, codec);
        le::Reader back(written);
        TStringArray reread;
        FUZZ_CHECK(reread.read(back, codec));
        FUZZ_CHECK(back.remaining() == 0);
        FUZZ_CHECK(reread.count() == lines.count());
        FUZZ_CHECK(reread.tag() == lines.tag());
    }

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TStringArray edited = textToLines(text);
    FUZZ_CHECK(edited.count() >= 1);
    for (const std::string& line : edited.lines())
        FUZZ_CHECK(line.size() <= TStringArray::kMaxLine);
    FUZZ_CHECK(textToLines(linesToText(edited)) == edited);
    return 0;
}
