/*
 * Checks the terminal's buffer limit, how it drops old lines and how it scrolls. Also checks the
 * memo's line editing, its buffer limit, its modified flag and how it scrolls to the cursor. The
 * views are used both on their own and inside dialogs driven by keys scripted on h.
 */
#include "fixture.h"

namespace klio::tui::test {
namespace {

TEST(Terminal, FitCheckIsStrictlyBelowTheFreeSpace) {
    TTerminal t(TRect(0, 0, 20, 5), nullptr, nullptr, 10);
    // The size must be below the free space. An empty 10-byte buffer takes 9 bytes but not 10, and
    // after the 5 bytes of "abcd\n" it takes 4 but not 5.
    EXPECT_TRUE(t.canInsert(9));
    EXPECT_FALSE(t.canInsert(10));
    t.write("abcd\n");
    EXPECT_TRUE(t.canInsert(4));
    EXPECT_FALSE(t.canInsert(5));
}

TEST(Terminal, FullBufferDropsTheOldestLines) {
    TTerminal t(TRect(0, 0, 20, 5), nullptr, nullptr, 12);
    t.write("one\ntwo\n");
    // The 6 bytes of "three\n" do not fit beside the 8 already held in the 12-byte buffer. The
    // oldest line, "one\n", is dropped, leaving 10 bytes.
    t.write("three\n");
    EXPECT_EQ(t.text(), "two\nthree\n");
    EXPECT_EQ(t.lineCount(), 3);
}

TEST_F(TuiTest, TerminalScrollsThroughLinesWithItsScrollBar) {
    TTerminal* term = nullptr;
    TTextPane pane(TRect(0, 0, 30, 6), "Pane", 0, term, 1000, 1);  // 4 rows inside
    std::string text;
    for (int i = 0; i < 10; ++i) text += "line" + std::to_string(i) + "\n";
    ASSERT_TRUE(term->canInsert(text.size()));
    term->write(text);
    term->scrollTo(0, 0);
    h->then([&] { EXPECT_EQ(h->text(TRect(1, 2, 6, 3)), "line0"); });
    h->key(kbDown).key(kbDown).then([&] {
        EXPECT_EQ(term->delta().y, 2);
        EXPECT_EQ(h->text(TRect(1, 2, 6, 3)), "line2");
    });
    // The terminal counts 11 lines for this text. With 4 visible rows, Ctrl-PgDn scrolls to the
    // last offset, 11 - 4 = 7.
    h->key(kbCtrlPgDn).then([&] { EXPECT_EQ(term->delta().y, 11 - 4); });
    h->key(kbAltF3);
    EXPECT_EQ(exec(pane), cmInputClosed) << "a window without cmCancel handling only ends by close";
}

struct MemoDialog : TDialog {
    explicit MemoDialog(std::size_t limit) : TDialog(TRect(0, 0, 40, 10), "M") {
        auto* bar = insert(std::make_unique<TScrollBar>(TRect(30, 1, 31, 5)));
        memo = insert(std::make_unique<TMemo>(TRect(1, 1, 30, 5), nullptr, bar, nullptr, limit));
        after = insert(std::make_unique<TInputLine>(TRect(1, 7, 20, 8), 10));
        memo->focus();
    }
    TMemo* memo;
    TInputLine* after;
};

TEST_F(TuiTest, MemoEditsLinesWithCrLfBreaks) {
    MemoDialog d(500);
    h->type("ab").key(kbEnter).type("cde").then([&] {
        EXPECT_EQ(d.memo->getData(), "ab\r\ncde");
        EXPECT_EQ(d.memo->cursorPos(), (TPoint{3, 1}));
        EXPECT_EQ(h->text(TRect(1, 2, 4, 4)), "ab \ncde");
    });
    h->key(kbUp).then([&] { EXPECT_EQ(d.memo->cursorPos(), (TPoint{2, 0})); });
    h->key(kbDown).then([&] { EXPECT_EQ(d.memo->cursorPos(), (TPoint{3, 1})); });
    h->key(kbHome).key(kbBack).then([&] {
        EXPECT_EQ(d.memo->getData(), "abcde") << "Backspace removes the whole line break";
        EXPECT_EQ(d.memo->cursorPos(), (TPoint{2, 0}));
    });
    // Del removes the c. End then puts "!" after "abde".
    h->key(kbDel).key(kbLeft).key(kbLeft).key(kbEnd).type("!").then(
        [&] { EXPECT_EQ(d.memo->getData(), "abde!"); });
    // Tab leaves the memo for the next view.
    h->key(kbTab).then([&] { EXPECT_EQ(d.current(), d.after); });
    h->key(kbEsc);
    exec(d);
}

TEST_F(TuiTest, MemoRefusesTypingBeyondItsBuffer) {
    MemoDialog d(5);
    // With a limit of 5, "abcd" uses 4 bytes and Enter's two bytes do not fit. The "e" fills the
    // buffer and "f" is refused. Backspace then frees one byte for "g".
    h->type("abcd").key(kbEnter).type("ef").key(kbBack).type("g");
    h->key(kbEsc);
    exec(d);
    // Enter needs two bytes and did not fit; "f" did not fit either.
    EXPECT_EQ(d.memo->getData(), "abcdg");
}

TEST(Memo, ModifiedFlagCountsInsertsButNotSetData) {
    TMemo memo(TRect(0, 0, 20, 5), nullptr, nullptr, nullptr, 30);
    memo.setData("stored\r\ntext");
    EXPECT_FALSE(memo.modified());
    // Inserting at cursor 0 puts the x first and sets the modified flag, which setData left clear.
    EXPECT_TRUE(memo.insertText("x"));
    EXPECT_TRUE(memo.modified());
    EXPECT_EQ(memo.getData(), "xstored\r\ntext");
    // Thirty more bytes would take the 13-byte text past 30, so nothing is inserted.
    EXPECT_FALSE(memo.insertText(std::string(30, 'y')));
    memo.setData(std::string(40, 'z'));
    EXPECT_EQ(memo.getData().size(), 30u) << "a longer text is cut at the buffer size";
}

TEST(Memo, ScrollsToKeepTheCursorVisible) {
    TMemo memo(TRect(0, 0, 10, 3), nullptr, nullptr, nullptr, 1000);
    memo.setData("1\r\n2\r\n3\r\n4\r\n5\r\n6");
    memo.setCursorPtr(memo.getData().size());
    EXPECT_EQ(memo.cursorPos(), (TPoint{1, 5}));
    EXPECT_EQ(memo.delta().y, 3);
    memo.setCursorPtr(0);
    EXPECT_EQ(memo.delta().y, 0);
}

}  // namespace
}  // namespace klio::tui::test
