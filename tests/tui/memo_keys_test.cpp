// The memo's Ctrl keys: words with Ctrl-Left and Ctrl-Right, the ends of the text with Ctrl-Home
// and Ctrl-End, across line breaks.

#include "fixture.h"

namespace klio::tui::test {
namespace {

TEST_F(TuiTest, CtrlKeysMoveTheMemoCursorByWordsAndToTheEnds) {
    struct Case {
        const char* how;
        std::vector<std::uint16_t> keys;
        std::size_t at;  // the cursor, as an index into "one two\r\nthree"
    };
    const Case cases[] = {
        {"Ctrl-Right", {kbCtrlRight}, 4},
        {"Ctrl-Right twice, over the line break", {kbCtrlRight, kbCtrlRight}, 9},
        {"Ctrl-End", {kbCtrlEnd}, 14},
        {"Ctrl-End, Ctrl-Left", {kbCtrlEnd, kbCtrlLeft}, 9},
        {"Ctrl-End, Ctrl-Left twice", {kbCtrlEnd, kbCtrlLeft, kbCtrlLeft}, 4},
        {"Ctrl-End, Ctrl-Home", {kbCtrlEnd, kbCtrlHome}, 0},
    };
    for (const Case& c : cases) {
        TDialog d(TRect(0, 0, 40, 10), "t");
        auto* memo =
            d.insert(std::make_unique<TMemo>(TRect(1, 1, 39, 9), nullptr, nullptr, nullptr, 100));
        memo->setData("one two\r\nthree");
        for (std::uint16_t k : c.keys) h->key(k);
        exec(d);
        EXPECT_EQ(memo->curPtr(), c.at) << c.how;
    }
}

}  // namespace
}  // namespace klio::tui::test
