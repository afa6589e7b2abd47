// Code-page conversion and the answer check on any bytes: conversions keep one byte per
// character, 866 survives a trip through UTF-8, the in-place forms match the copying ones, and
// an answer typed exactly as stored (in any letter case, with any blanks) is accepted.

#include "app/answer_check.h"
#include "common/codepage.h"
#include "common/textcodec.h"
#include "fuzz/fuzz_support.h"
#include "kb/stringarray.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace klio;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    FUZZ_CHECK(cp::utf8ToCp866(cp::cp866ToUtf8(bytes)) == bytes);
    const std::string ansi = cp::cp866ToCp1251(bytes);
    FUZZ_CHECK(ansi.size() == size);
    FUZZ_CHECK(cp::cp1251ToCp866(bytes).size() == size);
    std::string inPlace(bytes);
    cp::cp866ToCp1251InPlace(inPlace.data(), inPlace.size());
    FUZZ_CHECK(inPlace == ansi);
    inPlace = bytes;
    cp::cp1251ToCp866InPlace(inPlace.data(), inPlace.size());
    FUZZ_CHECK(inPlace == cp::cp1251ToCp866(bytes));
    FUZZ_CHECK(cp::utf8ToCp1251(cp::cp1251ToUtf8(bytes)).size() == size);

    // The bytes as UTF-8: every step advances, and each code point becomes one byte.
    std::size_t points = 0;
    for (std::size_t pos = 0; pos < size; ++points) {
        const std::size_t before = pos;
        cp::decodeUtf8(bytes, pos);
        FUZZ_CHECK(pos > before && pos <= size);
    }
    FUZZ_CHECK(cp::utf8ToCp866(bytes).size() == points);
    FUZZ_CHECK(cp::utf8ToCp1251(bytes).size() == points);

    // The first part is the stored answer (its lines), the rest what the student typed.
    const auto parts = fuzz::splitInput(data, size, 2);
    const TStringArray reference = textToLines(parts[0]);
    std::string joined;
    for (const std::string& line : reference.lines()) joined += line;
    for (const app::AnswerCodePage page :
         {app::AnswerCodePage::Oem866, app::AnswerCodePage::Ansi1251}) {
        FUZZ_CHECK(app::answerMatches(reference, joined, page));
        FUZZ_CHECK(app::answerMatches(reference, app::foldAnswer(joined, page), page));
        FUZZ_CHECK(app::answerMatches(reference, " \t" + joined + "\r\n", page));
        const bool typedMatches = app::answerMatches(reference, parts[1], page);
        FUZZ_CHECK(typedMatches ==
                   app::answerMatches(reference, app::withoutBlanks(parts[1]), page));
    }
    FUZZ_CHECK(app::linesForDisplay(reference, "\n").size() == joined.size() + reference.count());
    return 0;
}
