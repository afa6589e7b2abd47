/*
 * Checks the text-mode widgets under the headless backend: how static text wraps, the input line's
 * editing keys, length limit and sideways scrolling, radio buttons and check boxes, and list box
 * navigation by keys, mouse and scroll bar. Most cases build a fresh dialog, queue keys or clicks,
 * and end with Esc. State is then read either in `then` checks during the run or from the widgets
 * after `exec` returns.
 */
#include "fixture.h"

namespace klio::tui::test {
namespace {

// The cases break first at line feeds, with "\r\n" counted as one break, and then at blanks. A
// word longer than the width is cut at the width, and a run of blanks at a break is dropped, as in
// "one   two" at width 4.
TEST(StaticTextWrap, BreaksAtLineFeedsThenAtBlanks) {
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"abc def", 10, {"abc def"}},
        {"abc def ghi", 7, {"abc def", "ghi"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"\nsecond", 10, {"", "second"}},
        {"a\r\nb", 10, {"a", "b"}},
        {"one   two", 4, {"one", "two"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TStaticText::wrap(c.text, c.width), c.lines) << c.text;
}

// One input line at (2,2), `width` columns wide, holding at most `maxLen` characters.
struct LineDialog : TDialog {
    explicit LineDialog(int maxLen, int width = 12) : TDialog(TRect(0, 0, 40, 6), "L") {
        line = insert(std::make_unique<TInputLine>(TRect(2, 2, 2 + width, 3), maxLen));
    }
    TInputLine* line;
};

// Ins switches to overwrite: after Home and Right the cursor is at 1, so X and Y replace b and c,
// giving "aXYd" with the cursor at 3. At the end, Del and Right change nothing, and a fifth
// Backspace on four characters is harmless.
TEST_F(TuiTest, InputLineEditingKeys) {
    struct Case {
        std::vector<std::uint16_t> keys;  // after typing "abcd"
        std::string data;
        int cur;
    };
    const Case cases[] = {
        {{kbLeft, kbLeft, kbBack}, "acd", 1},
        {{kbHome, kbDel}, "bcd", 0},
        {{kbHome, kbRight, kbIns, 'X', 'Y'}, "aXYd", 3},
        {{kbHome, 'Z', kbEnd, 'E'}, "ZabcdE", 6},
        {{kbBack, kbBack, kbBack, kbBack, kbBack}, "", 0},
        {{kbEnd, kbDel, kbRight}, "abcd", 4},
    };
    for (const Case& c : cases) {
        LineDialog d(20);
        h->type("abcd");
        for (std::uint16_t k : c.keys)
            h->key(k < 0x100 ? keyForChar(static_cast<std::uint8_t>(k)) : k);
        h->key(kbEsc);
        exec(d);
        EXPECT_EQ(d.line->getData(), c.data);
        EXPECT_EQ(d.line->curPos(), c.cur);
    }
}

TEST_F(TuiTest, InputLineKeepsItsMaximumAndScrollsSideways) {
    LineDialog d(10, 8);  // 6 visible characters
    h->type("0123456789ABC").then([&] {
        // Thirteen characters are typed but only the first ten are kept.
        EXPECT_EQ(d.line->getData(), "0123456789");
        // Dialog at desktop (0,0): line at screen (2,3); arrow shows hidden text on the left.
        EXPECT_EQ(h->text(TRect(2, 3, 10, 4)), "◄56789  ");
    });
    h->key(kbHome).then([&] { EXPECT_EQ(h->text(TRect(2, 3, 10, 4)), " 012345►"); });
    h->key(kbEsc);
    exec(d);
    // `setData` is held to the same ten-character limit as typing.
    d.line->setData("abcdefghijklmnop");
    EXPECT_EQ(d.line->getData(), "abcdefghij");
}

TEST_F(TuiTest, RadioButtonsAndCheckBoxes) {
    TDialog d(TRect(0, 0, 60, 8), "C");
    auto* radio = d.insert(std::make_unique<TRadioButtons>(
        TRect(2, 2, 58, 3), std::vector<std::string>{"~A~lpha", "~B~eta", "~G~amma", "~D~elta"}));
    auto* checks = d.insert(std::make_unique<TCheckBoxes>(
        TRect(2, 4, 40, 6), std::vector<std::string>{"~X~-ray", "~Y~ankee"}));
    // The check boxes stack their items one per row, while the radio buttons place theirs side by
    // side.
    EXPECT_EQ(radio->itemPosition(1), (TPoint{11, 0}));  // "Alpha" is 5 wide, + 6
    EXPECT_EQ(checks->itemPosition(1), (TPoint{0, 1}));
    h->key(kbRight).key(kbRight).then([&] { EXPECT_EQ(radio->getData(), 2); });
    h->key(kbLeft).then([&] { EXPECT_EQ(radio->getData(), 1); });
    h->key(getAltCode('D')).then([&] { EXPECT_EQ(radio->getData(), 3); });
    // Tab moves to the check boxes, whose data is a bit mask: Space sets bit 0 to give 1, Down and
    // Space add bit 1 to give 3, and the plain letter x toggles X-ray back off, leaving 2.
    h->key(kbTab).type(" ").then([&] { EXPECT_EQ(checks->getData(), 1); });
    h->key(kbDown).type(" ").then([&] { EXPECT_EQ(checks->getData(), 3); });
    h->type("x").then([&] { EXPECT_EQ(checks->getData(), 2); });
    h->then([&] { EXPECT_EQ(h->text(TRect(2, 5, 16, 6)), " [ ] X-ray    "); });
    h->key(kbEsc);
    exec(d);
}

// Ten rows in a one-column list four rows high, linked to a vertical scroll bar. The command log
// counts the list's selection broadcasts.
struct ListDialog : TDialog {
    ListDialog() : TDialog(TRect(0, 0, 40, 10), "L") {
        bar = insert(std::make_unique<TScrollBar>(TRect(30, 1, 31, 5)));
        list = insert(std::make_unique<TListBox>(TRect(2, 1, 30, 5), 1, bar));
        log = insert(std::make_unique<CommandLog>());
        std::vector<std::string> rows;
        for (int i = 0; i < 10; ++i) rows.push_back("row" + std::to_string(i));
        list->newList(rows);
    }
    TScrollBar* bar;
    TListBox* list;
    CommandLog* log;
};

TEST_F(TuiTest, ListBoxNavigatesWithKeysAndKeepsTheFocusedRowVisible) {
    struct Case {
        std::vector<std::uint16_t> keys;
        int focused;
        int top;
    };
    // With four visible rows, reaching row 4 scrolls the top to 1. A single PgDn goes to the last
    // visible row, 3. Paging to the end stops at 9, with the top at 10 − 4 = 6. Up at row 0 and
    // Down at row 9 do not move.
    const Case cases[] = {
        {{kbDown, kbDown}, 2, 0},
        {{kbDown, kbDown, kbDown, kbDown}, 4, 1},
        {{kbPgDn}, 3, 0},
        {{kbPgDn, kbPgDn, kbPgDn, kbPgDn}, 9, 6},
        {{kbCtrlPgDn, kbUp}, 8, 6},
        {{kbCtrlPgDn, kbCtrlPgUp}, 0, 0},
        {{kbUp}, 0, 0},
        {{kbCtrlPgDn, kbDown}, 9, 6},
    };
    for (const Case& c : cases) {
        ListDialog d;
        for (std::uint16_t k : c.keys) h->key(k);
        h->key(kbEsc);
        exec(d);
        EXPECT_EQ(d.list->focusedItem(), c.focused);
        EXPECT_EQ(d.list->topItem(), c.top);
        // The scroll bar's value follows the focused row in every case.
        EXPECT_EQ(d.bar->value(), c.focused);
    }
}

TEST_F(TuiTest, ListBoxMouseClickFocusesARowAndDoubleClickSelectsIt) {
    ListDialog d;  // rows at screen y = 1 + 1 + row, x from 2
    // Screen y 4 is list row 2: one row for the dialog frame, one for the list's top, then the row
    // index.
    h->click({5, 4}).then([&] {
        EXPECT_EQ(d.list->focusedItem(), 2);
        EXPECT_EQ(d.log->selected, 0);
        // The focused row of the focused list is drawn in the focused colour.
        EXPECT_EQ(h->cell(5, 4).attr, colorOf(WindowPalette::gray, Role::listFocused));
        EXPECT_EQ(h->text(TRect(2, 4, 8, 5)), " row2 ");
    });
    h->advance(1000).doubleClick({5, 3}).then([&] {
        EXPECT_EQ(d.list->focusedItem(), 1);
        EXPECT_EQ(d.log->selected, 1);
    });
    // Two clicks on different rows, or too far apart in time, are no double click.
    h->advance(1000).click({5, 2}).click({5, 3}).advance(1000).click({5, 3}).advance(500).click(
        {5, 3});
    h->then([&] { EXPECT_EQ(d.log->selected, 1); });
    // The scroll bar's arrow moves the focus as well.
    h->click({30, 5}).then([&] { EXPECT_EQ(d.list->focusedItem(), 2); });
    h->key(kbEsc);
    exec(d);
}

TEST(ListBox, EmptyListAndNewListResetTheFocus) {
    // A list with no rows ignores `focusItem`, and `newList` puts the focus back on row 0.
    // `getText` past the end returns an empty string.
    TListBox list(TRect(0, 0, 10, 4), 1, nullptr);
    EXPECT_EQ(list.range(), 0);
    list.focusItem(5);
    EXPECT_EQ(list.focusedItem(), 0);
    list.newList({"a", "b", "c"});
    list.focusItem(2);
    list.newList({"x", "y"});
    EXPECT_EQ(list.focusedItem(), 0);
    EXPECT_EQ(list.getText(1), "y");
    EXPECT_EQ(list.getText(7), "");
}

}  // namespace
}  // namespace klio::tui::test
