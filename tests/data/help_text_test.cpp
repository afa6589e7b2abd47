// The user's guide "help.txt": code page 866, CR LF line ends, and lines that fit the help
// window's text pane, so that both editions show it whole and unchanged.

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"

namespace {

// The help window is 66 columns wide; its frame takes one column on each side and the
// scroll bar lies on the right frame, which leaves 64 columns for text.
constexpr std::size_t kPaneWidth = 66 - 2;
// The viewer reads the file into one buffer with a 16-bit size and three bytes to spare.
constexpr std::size_t kSizeLimit = 65533;
constexpr std::string_view kTitle = "KLIO - руководство пользователя";

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines without their CR LF. Empty when any line end is not a CR LF pair or the last line
// has none.
std::vector<std::string> crlfLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos || text.substr(end, 2) != "\r\n") return {};
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// 1-based numbers of the lines wider than the pane.
std::vector<std::size_t> overlongLines(const std::vector<std::string>& lines) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > kPaneWidth) found.push_back(i + 1);  // one byte is one character
    }
    return found;
}

// Offsets of control bytes other than the CR and LF of line ends.
std::vector<std::size_t> controlBytes(std::string_view text) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7F) found.push_back(i);
    }
    return found;
}

// Each edition's guide: kliodos's "help.txt" and klio's "klio-help.txt".
struct Guide {
    const char* path;
    std::string_view title;
    std::vector<const char*> phrases;  // what a teacher or a student must find in it
};

class HelpText : public ::testing::TestWithParam<Guide> {
  protected:
    void SetUp() override {
        text = readFile(GetParam().path);
        ASSERT_FALSE(text.empty()) << "cannot read " << GetParam().path;
        lines = crlfLines(text);
    }
    std::string text;
    std::vector<std::string> lines;
};

TEST_P(HelpText, FitsTheViewerBuffer) {
    EXPECT_LT(text.size(), kSizeLimit);
}

TEST_P(HelpText, EveryLineEndsWithCrLf) {
    EXPECT_FALSE(lines.empty()) << "a line end is not CR LF, or the last line has none";
}

TEST_P(HelpText, HoldsNoControlBytes) {
    EXPECT_TRUE(controlBytes(text).empty());
}

TEST_P(HelpText, DecodesAsCodePage866) {
    const std::string utf8 = klio::cp::cp866ToUtf8(text);
    EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << "a byte decodes as U+FFFD";
    EXPECT_EQ(klio::cp::utf8ToCp866(utf8), text) << "the text does not survive a round trip";
}

TEST_P(HelpText, NoLineIsWiderThanTheHelpPane) {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(overlongLines(lines), std::vector<std::size_t>{});
}

TEST_P(HelpText, BeginsWithTheTitle) {
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(klio::cp::cp866ToUtf8(lines.front()), GetParam().title);
}

// A teacher or a student who opens the help must find at least these.
TEST_P(HelpText, NamesWhatAUserMustFind) {
    const std::string utf8 = klio::cp::cp866ToUtf8(text);
    for (const char* phrase : GetParam().phrases) {
        EXPECT_NE(utf8.find(phrase), std::string::npos) << phrase;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editions, HelpText,
    ::testing::Values(Guide{KLIO_HELP_TXT,
                            kTitle,
                            {"Разраб", "Изучение", "Самотест", "Рейтинг", "Alt-X", "529471",
                             "--set-password", "predmets.txt", "urok.spr", "urok.txt", "test.spr",
                             "test.txt", "jurnal.txt", "help.txt", "Ваша оценка"}},
                      // klio's own: its way out, its keys (OK is not Alt-K there), its commands.
                      Guide{KLIO_GUIDE_TXT,
                            "KLIO для Linux (klio) - руководство пользователя",
                            {"klio КАТАЛОГ", "Alt+F4", "Alt+О (J)", "Alt+Л (K)", "Экспорт",
                             "Работа с внешними", "База знаний", "viewer", "klio-help.txt",
                             "Оценка НЕ записана"}}),
    [](const auto& info) { return info.index == 0 ? "kliodos" : "klio"; });

// The checks above must be able to fail: each fixture carries the one fault named.
TEST(HelpTextChecks, CatchTheFaultsTheyLookFor) {
    EXPECT_TRUE(crlfLines("one\ntwo\r\n").empty()) << "lone LF";
    EXPECT_TRUE(crlfLines("one\r\rtwo\r\n").empty()) << "lone CR";
    EXPECT_TRUE(crlfLines("one\r\ntwo").empty()) << "no line end after the last line";
    EXPECT_EQ(crlfLines("one\r\n\r\ntwo\r\n"), (std::vector<std::string>{"one", "", "two"}));

    EXPECT_EQ(overlongLines({std::string(kPaneWidth, 'x'), std::string(kPaneWidth + 1, 'x')}),
              std::vector<std::size_t>{2});

    EXPECT_EQ(controlBytes("a\tb\r\n\x1A"), (std::vector<std::size_t>{1, 5}));
}

}  // namespace
